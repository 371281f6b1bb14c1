#include "foundation/text_conversion.h"

#include "foundation/user_error.h"

#include <windows.h>

#include <climits>

namespace zaro {

std::wstring utf8_to_wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The system takes a signed 32-bit count: a longer text is refused, never converted cut.
    if (utf8.size() > INT_MAX) {
        throw user_error(invalid_saved_file_path_error);
    }
    const int length = static_cast<int>(utf8.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (units == 0) {
        throw user_error(invalid_saved_file_path_error);
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), units);
    return wide;
}

std::string wide_to_utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    if (wide.size() > INT_MAX) {
        throw user_error(invalid_text_in_file_path_error);
    }
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                          nullptr, 0, nullptr, nullptr);
    if (bytes == 0) {
        throw user_error(invalid_text_in_file_path_error);
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, utf8.data(), bytes,
                        nullptr, nullptr);
    return utf8;
}

std::wstring utf8_to_display_text(std::string_view utf8) noexcept {
    try {
        return utf8_to_wide(utf8);
    } catch (const std::exception&) {
    }
    if (utf8.size() > INT_MAX) {
        return {};
    }
    try {
        // Without the strict flag the system replaces each ill-formed sequence with U+FFFD.
        const int length = static_cast<int>(utf8.size());
        const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
        return wide;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace zaro
