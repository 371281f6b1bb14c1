#pragma once

#include <string>
#include <string_view>

namespace zaro {

inline constexpr const char* invalid_saved_file_path_error = "Invalid saved file path.";
inline constexpr const char* invalid_text_in_file_path_error = "Invalid text in file path.";

// Strict conversions: ill-formed input is refused whole with a user_error.
std::wstring utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::wstring_view wide);

// For the places that report errors: never fails; ill-formed bytes show as U+FFFD.
std::wstring utf8_to_display_text(std::string_view utf8) noexcept;

} // namespace zaro
