// Stands in for the downloaded launcher updater. Writes what it was started with to the
// file named by ZARO_UPDATER_RECORD, one UTF-8 line each: its process id, the whole
// command line, its current folder, then every argument as the system splits it.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        bytes, nullptr, nullptr);
    return result;
}

} // namespace

int wmain(int, wchar_t**) {
    wchar_t record[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", record, 4096);
    if (length == 0 || length >= 4096) {
        return 2;
    }
    wchar_t folder[4096] = {};
    GetCurrentDirectoryW(4096, folder);
    const wchar_t* command_line = GetCommandLineW();

    std::string text = std::to_string(GetCurrentProcessId()) + "\n" + utf8(command_line) + "\n" +
                       utf8(folder) + "\n";
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(command_line, &count);
    for (int index = 0; arguments != nullptr && index < count; ++index) {
        text += utf8(arguments[index]) + "\n";
    }
    LocalFree(arguments);

    // Written beside the record and moved into place, so a reader sees all or nothing.
    const std::wstring temporary = std::wstring(record) + L".partial";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || !MoveFileExW(temporary.c_str(), record, MOVEFILE_REPLACE_EXISTING)) {
        return 4;
    }
    return 0;
}
