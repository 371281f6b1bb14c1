#pragma once

#include "update/update_feed.h"
#include "update/verified_start.h"

#include <windows.h>

#include <filesystem>
#include <vector>

namespace zaro {

inline constexpr const char* update_checksum_error =
    "Update checksum mismatch or incomplete download; installation refused";
inline constexpr const char* cannot_create_update_cache_file_error =
    "Cannot create update cache file.";
inline constexpr const char* cannot_finish_update_cache_file_error =
    "Cannot finish update cache file.";
inline constexpr const char* cached_update_size_error = "Cached update size mismatch.";
inline constexpr const char* cannot_verify_cached_update_error = "Cannot verify cached update.";

inline constexpr const wchar_t* update_caption = L"Zaro 3150 Updates";
inline constexpr const wchar_t* update_stopped_caption = L"Zaro 3150 update check stopped";
inline constexpr const wchar_t* no_newer_update_text =
    L"You have the latest published launcher Mods update. Native game files, ROM and saves are "
    L"unchanged.";
// The version goes between the two halves, whose spaces at the join matter: 1.4.0 reads "Launcher
// update 1.4.0 is available."
inline constexpr const wchar_t* update_question_start = L"Launcher update ";
inline constexpr const wchar_t* update_question_end =
    L" is available. Download, verify and apply it now?\n\nZaro will close, update its launcher "
    L"in the same folder, and restart. Your native game runtime, ROM, saves, settings and "
    L"shortcuts stay in place.";

inline constexpr std::uint64_t max_update_feed_bytes = 65536;
inline constexpr std::uint64_t update_feed_time_limit_ms = 30000;
// Appended directly to the host, so the leading slash is required.
inline constexpr const wchar_t* update_feed_path = L"/programs/zaro3150/latest.json";
inline constexpr const wchar_t* update_cache_folder_name = L"launcher-updates";

// The whole self-update behind the Updates button. True only when the verified
// updater was started; every failure is shown in its own box owned by owner.
bool run_launcher_self_update(HWND owner, const std::filesystem::path& application_folder,
                              const std::filesystem::path& player_data_folder);

// How long the download of that many bytes may take: 15 s, then at least 64 KiB/s on
// average (64 MiB within about 17 minutes).
std::uint64_t update_download_time_limit_ms(std::uint64_t bytes);

// The exact declared size first, then the SHA-256; raises update_checksum_error.
void verify_update_payload(const launcher_update_offer& offer, const std::vector<char>& bytes);

} // namespace zaro
