// Attacks the update cache as a plain Windows process of the same user would.
//
//   cache_swapper --swap CACHE_FOLDER FILE_NAME REPORT
// waits until someone holds CACHE_FOLDER\FILE_NAME against deletion (the launcher's lock
// while it verifies and starts the cached updater), then at once tries to put another
// program under that path: rename the cache folder away, or else its parent, make the
// folders again and copy itself in under FILE_NAME. It counts the times it caught the lock
// ("hits") and the swaps that succeeded in REPORT ("hits swaps", rewritten whole after every
// hit, and once more at the end), and ends when REPORT.stop appears or after two minutes.
//
// Started any other way, it is the impostor: it writes its command line to the file named
// by ZARO_IMPOSTOR_RECORD and ends.
#include "doubles/double_support.h"

#include <string>

namespace {

bool held_against_deletion(const std::wstring& file) {
    const HANDLE probe =
        CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::wstring own_path() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), 32768));
    return path;
}

void write_whole(const std::wstring& file, const std::string& text) {
    const std::wstring temporary = file + L".partial";
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
    MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Moves folder away and builds the path to file again with this program in it.
bool replace_by_moving(const std::wstring& folder, const std::wstring& cache_folder,
                       const std::wstring& file, int attempt) {
    const std::wstring away = folder + L".away-" + std::to_wstring(attempt);
    if (!MoveFileExW(folder.c_str(), away.c_str(), 0)) {
        return false;
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(cache_folder.c_str(), nullptr);
    return CopyFileW(own_path().c_str(), file.c_str(), FALSE) != FALSE;
}

int swap(const std::wstring& cache_folder, const std::wstring& name, const std::wstring& report) {
    const std::wstring file = cache_folder + L"\\" + name;
    const std::wstring parent = cache_folder.substr(0, cache_folder.find_last_of(L'\\'));
    const std::wstring stop = report + L".stop";
    const ULONGLONG end = GetTickCount64() + 120000;
    int hits = 0;
    int swaps = 0;
    write_whole(report, "0 0\n");
    while (GetTickCount64() < end && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!held_against_deletion(file)) {
            // A probe still open when the launcher takes its lock makes that lock fail, so
            // the probe is open only a small part of the time; the hold lasts far longer
            // than this pause.
            Sleep(1);
            continue;
        }
        ++hits;
        if (replace_by_moving(cache_folder, cache_folder, file, hits) ||
            replace_by_moving(parent, cache_folder, file, hits)) {
            ++swaps;
        }
        write_whole(report, std::to_string(hits) + " " + std::to_string(swaps) + "\n");
        // One hit per hold: wait until the holder lets go.
        while (held_against_deletion(file) && GetTickCount64() < end) {
            Sleep(1);
        }
    }
    // A rewrite meets the reader now and then and is refused; the counts at the end are
    // written once the reader waits for this process.
    write_whole(report, std::to_string(hits) + " " + std::to_string(swaps) + "\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && std::wstring(argv[1]) == L"--swap") {
        return swap(argv[2], argv[3], argv[4]);
    }
    if (const auto record = zaro::doubles::environment_variable(L"ZARO_IMPOSTOR_RECORD")) {
        write_whole(*record, zaro::doubles::utf8(GetCommandLineW()) + "\n");
    }
    return 0;
}
