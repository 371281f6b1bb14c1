#pragma once

#include <windows.h>

#include <filesystem>

namespace zaro {

// The whole self-update behind the Updates button. True only when the verified
// updater was started; every failure is shown in its own box owned by owner.
bool run_launcher_self_update(HWND owner, const std::filesystem::path& application_folder,
                              const std::filesystem::path& player_data_folder);

} // namespace zaro
