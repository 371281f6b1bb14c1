#include "update/update_feed.h"

#include "editions/build_settings.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"

#include <algorithm>
#include <cmath>

namespace zaro {
namespace {

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_lower_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f');
}

// Reads one run of 1 to 5 digits at position; position ends after the run.
bool read_version_part(std::string_view text, std::size_t& position, std::uint32_t& value) {
    const std::size_t start = position;
    value = 0;
    while (position < text.size() && is_ascii_digit(text[position])) {
        // A sixth digit is refused, which keeps the value at 99999 or less, far from overflowing
        // 32 bits.
        if (position - start == 5) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(text[position] - '0');
        ++position;
    }
    // An empty run fails, as in "1..2", where the second part has no digits.
    return position > start;
}

// Built once on first use. The order matters, because JSON arrays compare element by element.
const nlohmann::json& supported_profiles() {
    static const nlohmann::json profiles = nlohmann::json::array(
        {"original-native", "remastered-native", "original-lus", "remastered-lus"});
    return profiles;
}

// "schema" as a signed 32-bit integer, 0 when absent. A floating value is truncated toward
// zero before it is compared, so one beyond the 32-bit range never reaches a conversion.
bool schema_reads_as_one(const nlohmann::json& feed) {
    const auto schema = feed.find("schema");
    if (schema == feed.end()) {
        return false;
    }
    if (schema->is_number_float()) {
        return std::trunc(schema->get<double>()) == 1.0;
    }
    return schema->get<std::int32_t>() == 1;
}

// "bytes" as a signed 64-bit integer, a floating value truncated toward zero. A number outside
// the accepted sizes reads as 0, which the size rule refuses, before any conversion could
// overflow; other kinds raise the library's type error.
std::int64_t read_update_size(const nlohmann::json& bytes) {
    if (bytes.is_number_float()) {
        const double truncated = std::trunc(bytes.get<double>());
        return truncated >= 1.0 && truncated <= static_cast<double>(max_update_bytes)
                   ? static_cast<std::int64_t>(truncated)
                   : 0;
    }
    if (bytes.is_number_unsigned() && bytes.get<std::uint64_t>() > max_update_bytes) {
        return 0;
    }
    return bytes.get<std::int64_t>();
}

} // namespace

// Takes exactly three parts after an optional v: "v1.20.3" gives 1, 20 and 3, while "1.2" and
// "1.2.3-beta" raise. Leading zeros are accepted, so "01.2.3" equals "1.2.3".
release_version parse_release_version(std::string text) {
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == 'v') {
        rest.remove_prefix(1);
    }
    release_version version;
    std::uint32_t* const parts[] = {&version.major, &version.minor, &version.patch};
    std::size_t position = 0;
    for (std::size_t index = 0; index < 3; ++index) {
        if (index > 0) {
            if (position >= rest.size() || rest[position] != '.') {
                throw user_error(unsupported_release_version_error);
            }
            ++position;
        }
        if (!read_version_part(rest, position, *parts[index])) {
            throw user_error(unsupported_release_version_error);
        }
    }
    // Anything left after the third part, such as a fourth one, is refused.
    if (position != rest.size()) {
        throw user_error(unsupported_release_version_error);
    }
    return version;
}

// The version comes without a v, since the v is added here: "1.4.0" gives a name ending in
// -v1.4.0-Update.exe.
std::string expected_update_download_url(std::string_view update_host_utf8,
                                         std::string_view version) {
    std::string url = "https://";
    url += update_host_utf8;
    url += "/assets/game-mods/Marrowfen-Zaro3150-Mods-v";
    url += version;
    url += "-Update.exe";
    return url;
}

launcher_update_offer parse_launcher_update_feed(const nlohmann::json& feed,
                                                 std::string_view update_host_utf8) {
    // Each test reads its member only when the ones before it passed.
    if (!feed.is_object() || !schema_reads_as_one(feed) ||
        feed.value("product", std::string()) != "zaro3150-launcher" ||
        feed.value("platform", std::string()) != "windows-x64") {
        throw user_error(unsupported_update_feed_error);
    }

    const std::string version_text = feed.at("version").get<std::string>();
    if (version_text.empty() || version_text.front() == 'v') {
        throw user_error(unsupported_patch_version_error);
    }
    const release_version offered = parse_release_version(version_text);

    if (feed.at("profiles") != supported_profiles()) {
        throw user_error(update_editions_error);
    }

    std::string url = feed.at("url").get<std::string>();
    std::string sha256 = feed.at("sha256").get<std::string>();
    const std::int64_t bytes = read_update_size(feed.at("bytes"));
    const bool sha256_valid =
        sha256.size() == 64 && std::all_of(sha256.begin(), sha256.end(), is_lower_hex_digit);
    if (url != expected_update_download_url(update_host_utf8, version_text) || !sha256_valid ||
        bytes < 1 || bytes > static_cast<std::int64_t>(max_update_bytes)) {
        throw user_error(update_identity_error);
    }

    if (offered <= parse_release_version(std::string(launcher_version))) {
        return {};
    }
    return {version_text, std::move(url), std::move(sha256), feed.value("notes", std::string()),
            static_cast<std::uint64_t>(bytes)};
}

launcher_update_offer parse_launcher_update_feed(const nlohmann::json& feed) {
    return parse_launcher_update_feed(feed, wide_to_utf8(update_host));
}

} // namespace zaro
