#pragma once

#include "playmods/mods_settings.h"

#include <filesystem>

namespace zaro {

// Shows the Play / Mods window until it is gone. True only when the player pressed Play;
// chosen receives the window's settings at the end.
bool run_play_mods_window(const std::filesystem::path& application_folder,
                          const std::filesystem::path& player_data_folder, mods_settings& chosen);

} // namespace zaro
