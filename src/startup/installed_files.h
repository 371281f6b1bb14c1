#pragma once

#include "editions/edition.h"

#include <filesystem>
#include <span>

namespace zaro {

inline constexpr const char* installed_files_changed_error =
    "Installed files changed or are missing. Install a fresh version.";
inline constexpr const char* no_previous_application_error =
    "No previous verified application is recorded";
inline constexpr const char* no_verified_rollback_helper_error =
    "This installation has no verified rollback helper";
inline constexpr const char* rollback_helper_failed_error = "Rollback helper failed verification";

// The update helper of the lus installations, beside the launcher.
inline constexpr const wchar_t* update_helper_name = L"Quillon.exe";

// Installed files are read whole up to this size.
inline constexpr std::uint64_t installed_file_max_bytes = 134'217'728;

// Proves every file of the table against its digest; raises at the first failing file.
void verify_installed_files(const std::filesystem::path& app_folder,
                            std::span<const manifest_entry> manifest);

// The lus builds' check of the update helper; the native builds refuse at once.
void verify_rollback_helper(const std::filesystem::path& app_folder,
                            const std::filesystem::path& data_folder,
                            const edition_constants& edition);

// The same two checks for this build's process-wide folders and edition.
void verify_installed_files();
void verify_rollback_helper();

} // namespace zaro
