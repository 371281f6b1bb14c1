#include "session/game_session.h"

#include "startup/installed_files.h"

namespace zaro {

// The first step of the session; the rest of the session is being built.
int run_game_session(bool) {
    verify_installed_files();
    return 0;
}

} // namespace zaro
