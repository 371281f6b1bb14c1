#include "update/verified_start.h"

#include "foundation/file_identity.h"
#include "foundation/path_rules.h"
#include "foundation/user_error.h"

namespace zaro {

std::vector<unique_file> hold_folder_chain(const std::filesystem::path& folder) {
    std::vector<unique_file> held;
    for (const std::filesystem::path& each : path_chain_below_root(folder)) {
        // Traversal access takes part in sharing, and every user has it.
        unique_file handle(CreateFileW(
            each.c_str(), FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION identity{};
        if (!handle || !GetFileInformationByHandle(handle.get(), &identity) ||
            (identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (identity.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            throw user_error(cannot_lock_verified_update_error);
        }
        held.push_back(std::move(handle));
    }
    return held;
}

bool process_image_is(HANDLE process, HANDLE file) {
    // The system gives the image only as a name. Held folders and the held file keep that
    // name on the same file while this runs.
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
        return false;
    }
    image.resize(length);
    const std::optional<file_identity> started = identity_of_file(image);
    const std::optional<file_identity> verified = identity_of_open_file(file);
    return started && verified && *started == *verified;
}

void start_verified_updater(HANDLE verified_file, const std::filesystem::path& program,
                            std::wstring command_line,
                            const std::filesystem::path& current_folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, current_folder.c_str(), &startup, &started)) {
        throw user_error(cannot_start_updater_error);
    }
    // Closed as thread, then process.
    const unique_kernel_handle process(started.hProcess);
    const unique_kernel_handle thread(started.hThread);
    if (!process_image_is(process.get(), verified_file)) {
        TerminateProcess(process.get(), 1);
        throw user_error(cannot_lock_verified_update_error);
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        TerminateProcess(process.get(), 1);
        throw user_error(cannot_start_updater_error);
    }
}

} // namespace zaro
