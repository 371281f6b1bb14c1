#include "support/process_state_guard.h"

#include "foundation/environment_variables.h"
#include "startup/process_state.h"

namespace zaro::test {

process_state_guard::process_state_guard()
    : application_folder_(application_folder), player_data_folder_(player_data_folder),
      rom_path_(rom_path), edition_choice_(edition_choice), unattended_(unattended),
      environment_(environment_variables()) {}

process_state_guard::~process_state_guard() {
    // Removing everything first drops variables added since construction, which the saved list
    // cannot name. The loop walks a copy, so removals do not disturb it.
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
