#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zaro {

// The player's choice of an external texture pack. Only enabled == true counts as on;
// the folder is kept while the pack is off.
struct mods_settings {
    bool enabled = false;
    std::filesystem::path folder;
};

inline constexpr const char* linked_mods_path_error = "Linked Mods paths are unsupported.";
inline constexpr const char* mods_file_unreadable_error = "A Mods file is missing or unreadable.";
inline constexpr const char* mods_file_too_large_error = "A Mods file exceeds its size limit.";
inline constexpr const char* mods_file_incomplete_error =
    "A Mods file could not be read completely.";
inline constexpr const char* unsupported_mods_settings_version_error =
    "Unsupported Mods settings version.";
inline constexpr const char* cannot_save_mods_settings_error =
    "Cannot save Mods settings; previous choices were retained.";

inline constexpr const wchar_t* mods_settings_file_name = L"zaro-mods.json";
inline constexpr std::uint64_t mods_settings_max_bytes = 65536;

// Member-wise, enabled first.
void assign_mods_settings(mods_settings& target, const mods_settings& source);

// A missing file gives {false, empty}. Besides the sentences above, errors of the JSON and
// file-system libraries pass through unchanged.
mods_settings load_mods_settings(const std::filesystem::path& settings_file);

// The whole file: sorted keys, two-space indent, raw UTF-8, forward slashes, final line feed.
std::string serialize_mods_settings(const mods_settings& settings);

// Replaces player_data_folder / zaro-mods.json atomically, or raises and leaves it as it was.
void save_mods_settings(const std::filesystem::path& player_data_folder,
                        const mods_settings& settings);

// The file's bytes, at most max_bytes (inclusive).
std::string read_mods_file_limited(const std::filesystem::path& file, std::uint64_t max_bytes);

// Refuses p when it or any ancestor is a symbolic link or reparse point; missing elements
// pass. A relative path is walked only along its own elements.
void reject_linked_mods_path(const std::filesystem::path& p);
// The same rule on p alone, not on its ancestors.
void reject_linked_mods_path_element(const std::filesystem::path& p);

} // namespace zaro
