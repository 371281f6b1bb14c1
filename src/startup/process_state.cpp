/*
 * Defines the process-wide values with their starting state: empty paths, no edition chosen, not
 * unattended.
 */
#include "startup/process_state.h"

namespace zaro {

HINSTANCE app_instance = nullptr;
std::filesystem::path application_folder;
std::filesystem::path player_data_folder;
std::filesystem::path rom_path;
std::int32_t edition_choice = edition_not_chosen;
bool unattended = false;

} // namespace zaro
