#include "foundation/command_line_quoting.h"

namespace zaro {

std::wstring quote_command_line_argument(std::wstring_view argument) {
    std::wstring quoted;
    quoted.reserve(argument.size() + 2);
    quoted.push_back(L'"');
    std::size_t pending_backslashes = 0;
    for (const wchar_t unit : argument) {
        if (unit == L'\\') {
            ++pending_backslashes;
        } else if (unit == L'"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            quoted.append(pending_backslashes * 2 + 1, L'\\');
            quoted.push_back(L'"');
            pending_backslashes = 0;
        } else {
            quoted.append(pending_backslashes, L'\\');
            quoted.push_back(unit);
            pending_backslashes = 0;
        }
    }
    // Doubled so that the closing quote is not taken as escaped.
    quoted.append(pending_backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

} // namespace zaro
