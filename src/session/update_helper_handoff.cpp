#include "session/update_helper_handoff.h"

#include "foundation/command_line_quoting.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"
#include "session/game_environment.h"
#include "startup/process_state.h"

namespace zaro {
namespace {

// The helper's path, application_folder, player_data_folder, the release version, the
// edition word and the request path, each quoted, then this process's id.
std::wstring build_update_helper_command_line(const std::filesystem::path& update_request,
                                              const edition_constants& edition) {
    std::wstring line =
        quote_command_line_argument((application_folder / update_helper_name).native());
    for (const std::wstring& argument :
         {application_folder.native(), player_data_folder.native(),
          utf8_to_wide(edition.game_release_version), std::wstring(edition_word(edition_choice)),
          update_request.native()}) {
        line += L" " + quote_command_line_argument(argument);
    }
    return line + L" " + std::to_wstring(GetCurrentProcessId());
}

} // namespace

void start_update_helper(DWORD exit_code, const std::filesystem::path& update_request,
                         const edition_constants& edition) {
    // Any kind of entry counts as a request; the throwing form reports failures other
    // than a missing entry.
    if (!edition.libultraship || exit_code != 0 ||
        !std::filesystem::exists(std::filesystem::symlink_status(update_request))) {
        return;
    }
    std::wstring command_line = build_update_helper_command_line(update_request, edition);
    const std::filesystem::path executable = application_folder / update_helper_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, application_folder.c_str(), &startup,
                        &information)) {
        throw user_error(update_helper_start_error);
    }
    // The helper runs on alone: its handles are closed, thread first, without a wait.
    const unique_kernel_handle process(information.hProcess);
    const unique_kernel_handle thread(information.hThread);
}

void start_update_helper(DWORD exit_code, const std::filesystem::path& update_request) {
    start_update_helper(exit_code, update_request, this_edition());
}

} // namespace zaro
