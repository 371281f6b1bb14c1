#pragma once

#include <filesystem>
#include <vector>

namespace zaro {

inline constexpr const char* absolute_folder_required_error =
    "Choose an absolute installation or data folder.";
inline constexpr const char* linked_folder_error =
    "Linked installation or save folders are unsupported.";
inline constexpr const char* absolute_update_folder_required_error =
    "An absolute update folder is required.";
inline constexpr const char* linked_update_folder_error = "Linked update folders are unsupported.";

// A drive root with a root directory, or a network root.
bool is_absolute_windows_path(const std::filesystem::path& path);

// A path that is absolute by that rule as it is; any other joined onto the current
// directory. Nothing is resolved against the file system.
std::filesystem::path made_absolute(const std::filesystem::path& path);

// The path must be absolute and neither it nor any ancestor may be a reparse point.
void require_absolute_unlinked_path(const std::filesystem::path& path);
void require_absolute_unlinked_update_folder(const std::filesystem::path& path);

// The path and each of its ancestors below the root, outermost first, without final
// separators. Textual.
std::vector<std::filesystem::path> path_chain_below_root(const std::filesystem::path& path);

// Textual, ASCII-case-insensitive test on absolute, lexically normal forms.
bool path_is_same_or_inside(const std::filesystem::path& candidate,
                            const std::filesystem::path& folder);

} // namespace zaro
