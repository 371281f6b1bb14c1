#pragma once

#include "foundation/unique_handle.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zaro {

inline constexpr const char* cannot_lock_verified_update_error = "Cannot lock the verified update.";
inline constexpr const char* cannot_start_updater_error = "Cannot start verified launcher updater.";

// Opens the folder and each of its ancestors below the root, outermost first, without
// delete sharing: while the holders live, none of them can be renamed or removed, so a
// path through them keeps naming the same file. Raises cannot_lock_verified_update_error
// when one cannot be opened or is no plain folder.
std::vector<unique_file> hold_folder_chain(const std::filesystem::path& folder);

// True when the process's image is the very file behind file: the same file identity,
// whatever its path.
bool process_image_is(HANDLE process, HANDLE file);

// Starts program suspended and lets it run only when its image is the file behind
// verified_file; otherwise ends it unrun and raises cannot_lock_verified_update_error.
// Raises cannot_start_updater_error when it cannot be started or resumed.
void start_verified_updater(HANDLE verified_file, const std::filesystem::path& program,
                            std::wstring command_line, const std::filesystem::path& current_folder);

} // namespace zaro
