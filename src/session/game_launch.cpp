#include "session/game_launch.h"

#include "foundation/command_line_quoting.h"
#include "foundation/user_error.h"
#include "startup/process_state.h"

#include <vector>

namespace zaro {
namespace {

// An initialised attribute list, deleted before its storage is released.
struct attribute_list_traits {
    using handle_type = LPPROC_THREAD_ATTRIBUTE_LIST;
    static LPPROC_THREAD_ATTRIBUTE_LIST empty() noexcept { return nullptr; }
    static bool is_valid(LPPROC_THREAD_ATTRIBUTE_LIST list) noexcept { return list != nullptr; }
    static void close(LPPROC_THREAD_ATTRIBUTE_LIST list) noexcept {
        DeleteProcThreadAttributeList(list);
    }
};

} // namespace

session_log_handles open_session_log() {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    // Without this flag the child would not receive the handles, even though CreateProcessW is
    // told to inherit.
    inheritable.bInheritHandle = TRUE;
    const std::filesystem::path log_path = player_data_folder / session_log_name;
    session_log_handles handles;
    handles.log.reset(CreateFileW(log_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    handles.null_input.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!handles.log || !handles.null_input) {
        handles.log.reset();
        handles.null_input.reset();
        throw user_error(session_log_error);
    }
    return handles;
}

std::wstring build_game_command_line() {
    return quote_command_line_argument((application_folder / game_runtime_name).native()) + L" " +
           quote_command_line_argument(rom_path.native()) + L" " +
           quote_command_line_argument((player_data_folder / game_profile_folder_name).native()) +
           L" play";
}

DWORD run_game_process(session_log_handles handles, const std::wstring& command_line) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.null_input.get();
    startup.StartupInfo.hStdOutput = handles.log.get();
    startup.StartupInfo.hStdError = handles.log.get();
    // Inheritance is limited to these two, whatever else this process could pass on (a
    // caller's pipes, for one).
    HANDLE inherited[] = {handles.log.get(), handles.null_input.get()};
    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<unsigned char> list_storage(list_size);
    unique_handle<attribute_list_traits> attributes;
    auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
    if (InitializeProcThreadAttributeList(list, 1, 0, &list_size)) {
        attributes.reset(list);
    }
    const bool limited =
        attributes && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                inherited, sizeof inherited, nullptr, nullptr);
    startup.lpAttributeList = list;
    PROCESS_INFORMATION information{};
    const std::filesystem::path executable = application_folder / game_runtime_name;
    std::wstring writable_line = command_line;
    const BOOL started =
        limited && CreateProcessW(executable.c_str(), writable_line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                  application_folder.c_str(), &startup.StartupInfo, &information);
    // From here on only the game holds the session log.
    handles.log.reset();
    handles.null_input.reset();
    if (!started) {
        throw user_error(game_start_error);
    }
    const unique_kernel_handle process(information.hProcess);
    const unique_kernel_handle thread(information.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(process.get(), &exit_code);
    return exit_code;
}

void report_game_exit(DWORD exit_code) {
    if (exit_code != 0 && !unattended) {
        MessageBoxW(nullptr, game_exit_warning_text, game_exit_warning_caption,
                    MB_OK | MB_ICONWARNING);
    }
}

} // namespace zaro
