#pragma once

namespace zaro {

// One play session from the installation check to the game's exit; the result is
// the process exit code.
int run_game_session(bool preflight);

} // namespace zaro
