/*
 * Sets the process-wide player data folder from a text file in the application folder, so
 * application_folder must be final first; the read is capped at 32768 bytes.
 */
#include "startup/player_data_location.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "startup/process_state.h"

#include <string_view>

namespace zaro {

void read_player_data_location() {
    const std::vector<std::uint8_t> bytes = read_file_bytes_limited(
        application_folder / L"player-data-location.txt", player_data_location_max_bytes);
    player_data_folder =
        utf8_to_wide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace zaro
