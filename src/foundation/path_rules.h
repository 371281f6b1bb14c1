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

// The path without its last element and the separators before it, by that rule's roots
// (the library's parent_path walks a network root up to the current drive's root); a root
// is its own parent, the parent of a lone relative element is empty.
std::filesystem::path parent_by_root_rule(const std::filesystem::path& path);

// A path that is absolute by that rule as it is; any other joined onto the current
// directory as Windows joins paths, with the roots of that rule (the library's own join and
// absolute() take a network root for a folder of the current drive). A relative path of
// another drive stays as it is. Nothing is resolved against the file system.
std::filesystem::path made_absolute(const std::filesystem::path& path,
                                    const std::filesystem::path& current_directory);
std::filesystem::path made_absolute(const std::filesystem::path& path);

// Lexically normal as the standard library defines it, with the root of that rule kept as
// given: no "." elements, each ".." removed with the element before it (at a root it goes),
// runs of separators as one, every separator a backslash, a final separator after a name kept.
std::filesystem::path lexically_normal_path(const std::filesystem::path& path);

// made_absolute against the current directory, then lexically normal.
std::filesystem::path absolute_normal_path(const std::filesystem::path& path);

// The folder with each element of relative appended after one backslash: below an
// extended-length (\\?\) folder Windows takes a slash as part of a name.
std::filesystem::path joined_with_backslashes(const std::filesystem::path& folder,
                                              const std::filesystem::path& relative);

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
