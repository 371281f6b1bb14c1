#pragma once

#include <algorithm>
#include <string_view>

namespace zaro {

// Windows compares names (variables, image names, drive letters, path prefixes) with only
// the ASCII letters folded; these do the same and leave every other unit as it is.
constexpr wchar_t ascii_lower(wchar_t unit) {
    return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit - L'A' + L'a') : unit;
}

constexpr bool equals_ignoring_ascii_case(std::wstring_view text, std::wstring_view other) {
    return text.size() == other.size() &&
           std::equal(text.begin(), text.end(), other.begin(), [](wchar_t unit, wchar_t peer) {
               return ascii_lower(unit) == ascii_lower(peer);
           });
}

constexpr bool starts_with_ignoring_ascii_case(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

} // namespace zaro
