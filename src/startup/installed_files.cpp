#include "startup/installed_files.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/checksum.h"
#include "foundation/path_rules.h"
#include "foundation/user_error.h"
#include "startup/process_state.h"

namespace zaro {
namespace {

// The whole file sits in memory while it is hashed. The comparison is exact text, so manifest
// digests need the letter case that hash_bytes_hex returns.
bool file_matches_digest(const std::filesystem::path& file, const char* sha256_hex) {
    const std::vector<std::uint8_t> bytes = read_file_bytes_limited(file, installed_file_max_bytes);
    return hash_bytes_hex(bytes.data(), bytes.size(), L"SHA256") == sha256_hex;
}

} // namespace

void verify_installed_files(const std::filesystem::path& app_folder,
                            std::span<const manifest_entry> manifest) {
    for (const manifest_entry& entry : manifest) {
        const std::filesystem::path file = joined_with_backslashes(app_folder, entry.relative_path);
        require_absolute_unlinked_path(file);
        if (!file_matches_digest(file, entry.sha256_hex)) {
            throw user_error(installed_files_changed_error);
        }
    }
}

void verify_rollback_helper(const std::filesystem::path& app_folder,
                            const std::filesystem::path& data_folder,
                            const edition_constants& edition) {
    if (!edition.libultraship) {
        throw user_error(no_previous_application_error);
    }
    if (!std::filesystem::exists(data_folder / L"update-history.dat")) {
        throw user_error(no_previous_application_error);
    }
    require_absolute_unlinked_path(data_folder);
    const std::filesystem::path helper = app_folder / update_helper_name;
    require_absolute_unlinked_path(helper);

    const std::filesystem::path helper_name(update_helper_name);
    for (const manifest_entry& entry : edition.installed_files_manifest) {
        if (std::filesystem::path(entry.relative_path) == helper_name) {
            if (!file_matches_digest(helper, entry.sha256_hex)) {
                throw user_error(rollback_helper_failed_error);
            }
            return;
        }
    }
    throw user_error(no_verified_rollback_helper_error);
}

void verify_installed_files() {
    verify_installed_files(application_folder, this_edition().installed_files_manifest);
}

void verify_rollback_helper() {
    verify_rollback_helper(application_folder, player_data_folder, this_edition());
}

} // namespace zaro
