#include "update/trusted_fetch.h"

#include "editions/build_settings.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"

#include <algorithm>

namespace zaro {
namespace {

constexpr DWORD read_buffer_bytes = 65536;
constexpr DWORD response_wait_ms = 15000;

// Checked after every call that waits for the server: a fetch past its deadline counts as
// interrupted.
void require_before(std::uint64_t deadline_ms) {
    if (GetTickCount64() > deadline_ms) {
        throw user_error(update_download_interrupted_error);
    }
}

std::wstring_view component(const wchar_t* text, DWORD length) {
    // A part that is absent can have a null pointer; it becomes an empty view instead of one built
    // on null.
    return text != nullptr ? std::wstring_view(text, length) : std::wstring_view();
}

} // namespace

update_url_parts crack_update_url(const std::wstring& url) {
    URL_COMPONENTS components{};
    components.dwStructSize = sizeof(components);
    // With a null pointer, length 0 leaves a part out, while -1 asks for a pointer into the URL
    // and its length. The scheme is taken from nScheme, so its text is not needed.
    components.dwSchemeLength = 0;
    components.dwHostNameLength = static_cast<DWORD>(-1);
    components.dwUserNameLength = static_cast<DWORD>(-1);
    components.dwPasswordLength = static_cast<DWORD>(-1);
    components.dwUrlPathLength = static_cast<DWORD>(-1);
    components.dwExtraInfoLength = static_cast<DWORD>(-1);
    update_url_parts parts;
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &components)) {
        // The parts still say cracked = false here, which the trust rule refuses, so a bad URL
        // needs no error of its own.
        return parts;
    }
    parts.cracked = true;
    parts.scheme = components.nScheme;
    parts.host = component(components.lpszHostName, components.dwHostNameLength);
    parts.port = components.nPort;
    parts.user_name_length = components.dwUserNameLength;
    parts.password_length = components.dwPasswordLength;
    parts.path = component(components.lpszUrlPath, components.dwUrlPathLength);
    parts.extra = component(components.lpszExtraInfo, components.dwExtraInfoLength);
    return parts;
}

bool is_trusted_update_url(std::wstring_view url, const update_url_parts& parts,
                           std::wstring_view trusted_host) {
    return parts.cracked && parts.scheme == INTERNET_SCHEME_HTTPS && parts.port == 443 &&
           parts.user_name_length == 0 && parts.password_length == 0 && parts.extra.empty() &&
           parts.host == trusted_host && url.find(L'#') == std::wstring_view::npos;
}

std::vector<char> fetch_trusted_update_url(const std::string& url, std::uint64_t max_bytes,
                                           std::uint64_t time_limit_ms) {
    const std::uint64_t deadline_ms = GetTickCount64() + time_limit_ms;
    const std::wstring wide_url = utf8_to_wide(url);
    const update_url_parts parts = crack_update_url(wide_url);
    if (!is_trusted_update_url(wide_url, parts, update_host)) {
        throw user_error(untrusted_update_url_error);
    }

    // Declared in acquisition order, so they close as request, connection, session.
    winhttp_handle session(WinHttpOpen(update_user_agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        throw user_error(update_connection_error);
    }
    WinHttpSetTimeouts(session.get(), 5000, 5000, 15000, 15000);
    // Without it the wait for the response headers, and under Wine the TLS handshake, has
    // no bound.
    DWORD response_wait = response_wait_ms;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_wait,
                     sizeof(response_wait));
    const std::wstring host(update_host);
    winhttp_handle connection(WinHttpConnect(session.get(), host.c_str(), 443, 0));
    if (!connection) {
        throw user_error(update_connection_error);
    }
    const std::wstring object_name(parts.path);
    winhttp_handle request(WinHttpOpenRequest(connection.get(), L"GET", object_name.c_str(),
                                              nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!request) {
        throw user_error(update_connection_error);
    }
    DWORD redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirect_policy,
                     sizeof(redirect_policy));

    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        throw user_error(update_server_unreachable_error);
    }
    require_before(deadline_ms);

    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX) ||
        status != 200) {
        throw user_error(update_unavailable_error);
    }

    std::vector<char> body;
    std::vector<char> buffer(read_buffer_bytes);
    for (;;) {
        // A read waits until its whole request is filled, so only what has arrived is
        // asked for: the wait for it is bounded, and the deadline is seen between waits.
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) {
            throw user_error(update_download_interrupted_error);
        }
        require_before(deadline_ms);
        DWORD read = 0;
        if (available > 0 && !WinHttpReadData(request.get(), buffer.data(),
                                              std::min(available, read_buffer_bytes), &read)) {
            throw user_error(update_download_interrupted_error);
        }
        if (read == 0) {
            return body;
        }
        if (static_cast<std::uint64_t>(body.size()) + read > max_bytes) {
            throw user_error(update_too_large_error);
        }
        body.insert(body.end(), buffer.begin(), buffer.begin() + read);
    }
}

} // namespace zaro
