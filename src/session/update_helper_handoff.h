#pragma once

#include "editions/edition.h"
#include "startup/installed_files.h"

#include <windows.h>

#include <filesystem>

namespace zaro {

inline constexpr const char* update_helper_start_error =
    "Cannot open the update helper. Your previous application is retained.";

// In the libultraship builds, after a clean game exit that left anything at update_request,
// starts the update helper of application_folder without waiting for it. Raises the start
// failure, or the file-system error of a failed existence test.
void start_update_helper(DWORD exit_code, const std::filesystem::path& update_request,
                         const edition_constants& edition);
void start_update_helper(DWORD exit_code, const std::filesystem::path& update_request);

} // namespace zaro
