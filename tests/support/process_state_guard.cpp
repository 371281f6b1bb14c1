#include "support/process_state_guard.h"

#include "foundation/unique_handle.h"
#include "startup/process_state.h"

#include <cwchar>

namespace zaro::test {

std::vector<std::pair<std::wstring, std::wstring>> environment_variables() {
    std::vector<std::pair<std::wstring, std::wstring>> variables;
    const unique_environment_block block(GetEnvironmentStringsW());
    for (const wchar_t* entry = block.get(); entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring_view::npos) {
            variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return variables;
}

process_state_guard::process_state_guard()
    : application_folder_(application_folder), player_data_folder_(player_data_folder),
      rom_path_(rom_path), edition_choice_(edition_choice), unattended_(unattended),
      environment_(environment_variables()) {}

process_state_guard::~process_state_guard() {
    for (const auto& [name, value] : environment_variables()) {
        SetEnvironmentVariableW(name.c_str(), nullptr);
    }
    for (const auto& [name, value] : environment_) {
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    application_folder = application_folder_;
    player_data_folder = player_data_folder_;
    rom_path = rom_path_;
    edition_choice = edition_choice_;
    unattended = unattended_;
}

} // namespace zaro::test
