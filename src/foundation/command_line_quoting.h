#pragma once

#include <string>
#include <string_view>

namespace zaro {

// Quotes one argument so that the system's command-line splitting gives it back unchanged.
std::wstring quote_command_line_argument(std::wstring_view argument);

} // namespace zaro
