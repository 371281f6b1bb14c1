#pragma once

#include <nlohmann/json.hpp>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace zaro {

inline constexpr const char* unsupported_update_feed_error = "Unsupported launcher update feed.";
inline constexpr const char* unsupported_patch_version_error =
    "Unsupported launcher patch version.";
// This sentence has no final period.
inline constexpr const char* unsupported_release_version_error = "Unsupported release version";
inline constexpr const char* update_editions_error =
    "Launcher update does not cover the four supported editions.";
inline constexpr const char* update_identity_error =
    "Launcher update identity, size or SHA-256 is invalid.";

inline constexpr std::uint64_t max_update_bytes = 67108864;

// The newer launcher a feed offers; an empty version means nothing newer.
struct launcher_update_offer {
    std::string version;
    std::string url;
    std::string sha256;
    std::string notes;
    std::uint64_t bytes = 0;
};

struct release_version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    auto operator<=>(const release_version&) const = default;
};

// Three runs of 1 to 5 digits separated by dots, after at most one leading 'v'.
release_version parse_release_version(std::string text);

// "https://" + host + the download path of that version, the version as written.
std::string expected_update_download_url(std::string_view update_host_utf8,
                                         std::string_view version);

// Raises a user_error at the first rule that fails; JSON library errors pass unchanged.
launcher_update_offer parse_launcher_update_feed(const nlohmann::json& feed,
                                                 std::string_view update_host_utf8);
// The same with the update host of the build.
launcher_update_offer parse_launcher_update_feed(const nlohmann::json& feed);

} // namespace zaro
