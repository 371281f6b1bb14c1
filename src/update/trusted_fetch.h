#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zaro {

inline constexpr const char* untrusted_update_url_error = "Untrusted launcher update URL.";
inline constexpr const char* update_connection_error = "Update connection failed";
inline constexpr const char* update_server_unreachable_error =
    "Cannot reach the Marrowfen update server.";
inline constexpr const char* update_unavailable_error =
    "Marrowfen update is unavailable. Try again later.";
inline constexpr const char* update_download_interrupted_error =
    "Launcher update download interrupted.";
inline constexpr const char* update_too_large_error = "Launcher update exceeds its declared size.";

inline constexpr const wchar_t* update_user_agent = L"Marrowfen-ZaroLauncher-Updates/1";

// The parts of a URL that the trust rule reads, as the system's URL cracker reports them.
// The views point into the cracked text.
struct update_url_parts {
    bool cracked = false;
    INTERNET_SCHEME scheme = 0;
    std::wstring_view host;
    INTERNET_PORT port = 0;
    DWORD user_name_length = 0;
    DWORD password_length = 0;
    std::wstring_view path;
    std::wstring_view extra;
};

update_url_parts crack_update_url(const std::wstring& url);

// HTTPS on port 443 at exactly trusted_host, without user name, password, query or
// fragment. A '#' anywhere in url is refused as well: not every URL cracker moves a
// fragment into the extra information, and one left in the path would pass otherwise.
bool is_trusted_update_url(std::wstring_view url, const update_url_parts& parts,
                           std::wstring_view trusted_host);

// One HTTPS GET on the update host of the build; the body, at most max_bytes long.
// No redirect is followed and every status but 200 is refused. Every wait is bounded, and
// the whole fetch must end within time_limit_ms of the call, else it counts as interrupted.
std::vector<char> fetch_trusted_update_url(const std::string& url, std::uint64_t max_bytes,
                                           std::uint64_t time_limit_ms);

} // namespace zaro
