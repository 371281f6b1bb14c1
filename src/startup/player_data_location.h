#pragma once

#include <cstdint>

namespace zaro {

inline constexpr std::uint64_t player_data_location_max_bytes = 32'768;

// player_data_folder = the whole UTF-8 text of "player-data-location.txt" in the
// application folder, unchanged (no trimming: a line end is part of the name).
void read_player_data_location();

} // namespace zaro
