#include "foundation/environment_variables.h"

#include "foundation/unique_handle.h"

#include <cwchar>
#include <string_view>

namespace zaro {

std::vector<std::pair<std::wstring, std::wstring>> environment_variables() {
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    const unique_environment_block block(GetEnvironmentStringsW());
    for (const wchar_t* entry = block.get(); entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // From the second unit: a per-drive entry's name begins with "=".
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring_view::npos) {
            variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return variables;
}

} // namespace zaro
