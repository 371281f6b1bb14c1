// Another process that takes the session lock. Usage:
//   session_lock_holder hold|try|file PLAYER-DATA-FOLDER READY-EVENT
// hold: takes the lock, signals READY-EVENT and keeps it until it is ended;
// try: takes the lock and releases it again; file: only holds "session.lock" open without
// sharing, as another logon session would. A refusal goes to standard error with exit code 1.
#include "session/session_lock.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {

void signal_ready(const wchar_t* name) {
    if (const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(event);
        CloseHandle(event);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    const std::wstring_view mode = argv[1];
    const std::filesystem::path folder = argv[2];
    try {
        if (mode == L"file") {
            const zaro::unique_file file(CreateFileW(
                (folder / zaro::session_lock_file_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file) {
                return 3;
            }
            signal_ready(argv[3]);
            Sleep(INFINITE);
        }
        const zaro::session_lock lock(folder);
        signal_ready(argv[3]);
        if (mode == L"hold") {
            Sleep(INFINITE);
        }
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}
