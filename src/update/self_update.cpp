#include "update/self_update.h"

#include "editions/build_settings.h"
#include "foundation/checksum.h"
#include "foundation/command_line_quoting.h"
#include "foundation/durable_writing.h"
#include "foundation/path_rules.h"
#include "foundation/strict_json.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"
#include "update/trusted_fetch.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zaro {
namespace {

std::string update_feed_url() {
    return wide_to_utf8(L"https://" + std::wstring(update_host) + update_feed_path);
}

bool player_agrees(HWND owner, const launcher_update_offer& offer) {
    const std::wstring question =
        update_question_start + utf8_to_wide(offer.version) + update_question_end;
    // Only OK agrees; Cancel, closing the box and a box that could not be shown all count as no.
    return MessageBoxW(owner, question.c_str(), update_caption, MB_OKCANCEL | MB_ICONQUESTION) ==
           IDOK;
}

// Writes the verified bytes under a temporary name and moves them to the cached name
// without replacing anything; the temporary file is removed again on every failure.
void store_cached_update(const std::filesystem::path& cache_folder,
                         const std::filesystem::path& cached_updater,
                         const std::vector<char>& bytes) {
    const std::filesystem::path temporary =
        cache_folder / temporary_file_name(L".verified-", L".exe");
    require_absolute_unlinked_update_folder(temporary);
    unique_file file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        throw user_error(cannot_create_update_cache_file_error);
    }
    const bool flushed = write_all_and_flush(file.get(), bytes.data(), bytes.size());
    file.reset();
    if (!flushed ||
        !MoveFileExW(temporary.c_str(), cached_updater.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        throw user_error(cannot_finish_update_cache_file_error);
    }
}

// The program's own path comes first, as argv[0] by convention. For process 4120 the line ends in
// --restart --wait-pid 4120.
std::wstring updater_command_line(const std::filesystem::path& cached_updater,
                                  const std::filesystem::path& application_folder) {
    return quote_command_line_argument(cached_updater.native()) + L" --directory " +
           quote_command_line_argument(application_folder.native()) + L" --restart --wait-pid " +
           std::to_wstring(GetCurrentProcessId());
}

// Holds the folders on the way and the cached updater against writers, proves it again
// from the open file and starts exactly that file. Everything held is released after the
// new process's handles, also when this raises.
void start_locked_updater(const launcher_update_offer& offer,
                          const std::filesystem::path& cache_folder,
                          const std::filesystem::path& cached_updater,
                          const std::filesystem::path& application_folder) {
    const std::vector<unique_file> folders = hold_folder_chain(cache_folder);
    unique_file lock(CreateFileW(cached_updater.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock) {
        throw user_error(cannot_lock_verified_update_error);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(lock.get(), &size) ||
        static_cast<std::uint64_t>(size.QuadPart) != offer.bytes) {
        throw user_error(cached_update_size_error);
    }
    std::vector<char> stored(static_cast<std::size_t>(offer.bytes));
    DWORD read = 0;
    if (!ReadFile(lock.get(), stored.data(), static_cast<DWORD>(stored.size()), &read, nullptr) ||
        read != stored.size()) {
        throw user_error(cannot_verify_cached_update_error);
    }
    verify_update_payload(offer, stored);
    start_verified_updater(lock.get(), cached_updater,
                           updater_command_line(cached_updater, application_folder), cache_folder);
}

bool run_update_steps(HWND owner, const std::filesystem::path& application_folder,
                      const std::filesystem::path& player_data_folder) {
    const std::vector<char> feed_bytes = fetch_trusted_update_url(
        update_feed_url(), max_update_feed_bytes, update_feed_time_limit_ms);
    const launcher_update_offer offer = parse_launcher_update_feed(
        parse_json_strictly(std::string_view(feed_bytes.data(), feed_bytes.size())));
    if (offer.version.empty()) {
        MessageBoxW(owner, no_newer_update_text, update_caption, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!player_agrees(owner, offer)) {
        return false;
    }

    const std::vector<char> downloaded = fetch_trusted_update_url(
        offer.url, offer.bytes, update_download_time_limit_ms(offer.bytes));
    verify_update_payload(offer, downloaded);

    require_absolute_unlinked_update_folder(player_data_folder);
    const std::filesystem::path cache_folder = player_data_folder / update_cache_folder_name;
    require_absolute_unlinked_update_folder(cache_folder);
    std::filesystem::create_directories(cache_folder);
    const std::filesystem::path cached_updater =
        cache_folder / utf8_to_wide("Marrowfen-Zaro3150-Mods-" + offer.sha256 + ".exe");
    require_absolute_unlinked_update_folder(cached_updater);
    // An existing file of any kind is used as it is; only absence makes a new one.
    if (!std::filesystem::exists(std::filesystem::status(cached_updater))) {
        store_cached_update(cache_folder, cached_updater, downloaded);
    }
    start_locked_updater(offer, cache_folder, cached_updater, application_folder);
    return true;
}

} // namespace

std::uint64_t update_download_time_limit_ms(std::uint64_t bytes) {
    return 15000 + bytes * 1000 / 65536;
}

void verify_update_payload(const launcher_update_offer& offer, const std::vector<char>& bytes) {
    // The size test comes first, so bytes of the wrong length are not hashed.
    if (bytes.size() != offer.bytes ||
        hash_bytes_hex(bytes.data(), bytes.size(), BCRYPT_SHA256_ALGORITHM) != offer.sha256) {
        throw user_error(update_checksum_error);
    }
}

bool run_launcher_self_update(HWND owner, const std::filesystem::path& application_folder,
                              const std::filesystem::path& player_data_folder) {
    // JSON and filesystem errors end here too. The caller gets the same false for a failure, a
    // refusal and no newer version.
    try {
        return run_update_steps(owner, application_folder, player_data_folder);
    } catch (const std::exception& error) {
        MessageBoxW(owner, utf8_to_display_text(error.what()).c_str(), update_stopped_caption,
                    MB_OK | MB_ICONERROR);
        return false;
    }
}

} // namespace zaro
