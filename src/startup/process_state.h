#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>

namespace zaro {

// The process-wide values; they live for the whole process.
extern HINSTANCE app_instance;
extern std::filesystem::path application_folder;
extern std::filesystem::path player_data_folder;
extern std::filesystem::path rom_path;
extern std::int32_t edition_choice; // -1 not chosen, 0 original, 1 remastered
extern bool unattended;

inline constexpr std::int32_t edition_not_chosen = -1;
inline constexpr std::int32_t edition_original = 0;
inline constexpr std::int32_t edition_remastered = 1;

} // namespace zaro
