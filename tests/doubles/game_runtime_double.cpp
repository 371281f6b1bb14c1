// Stands in for the game runtime "ZaroWindowsRT64.exe". It writes what it was given to the
// file named by GAME_DOUBLE_REPORT (JSON), writes one line to standard output and one to
// standard error, leaves an update request when GAME_DOUBLE_UPDATE_REQUEST is "file" or
// "folder", and exits with GAME_DOUBLE_EXIT_CODE (decimal or 0x...).
#include "double_support.h"
#include "foundation/environment_variables.h"
#include "support/handle_probe.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using zaro::doubles::environment_variable;
using zaro::doubles::utf8;

// Both lines end in a newline and are written by their strlen, so the terminating null never
// reaches the stream.
constexpr char output_line[] = "game runtime double: standard output\n";
constexpr char error_line[] = "game runtime double: standard error\n";

nlohmann::json environment() {
    nlohmann::json variables = nlohmann::json::object();
    for (const auto& [name, value] : zaro::environment_variables()) {
        variables[utf8(name)] = utf8(value);
    }
    return variables;
}

// On success the length excludes the terminator, so the view ends exactly at the path; a failed
// call gives 0 and an empty string.
std::string current_folder() {
    wchar_t buffer[32768];
    const DWORD length = GetCurrentDirectoryW(32768, buffer);
    return utf8(std::wstring_view(buffer, length));
}

nlohmann::json standard_handle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return {{"type", GetFileType(handle)},
            {"file", zaro::test::file_identity(handle)},
            {"value", reinterpret_cast<std::uintptr_t>(handle)}};
}

// Whether argv[1] opens for reading, and the error of an attempt to open it for writing.
nlohmann::json rom_access() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    nlohmann::json access = {{"readable", false}, {"write_error", 0}};
    // Without an argument the defaults stay, so a write_error of 0 means a successful open only
    // when there was a file to try.
    if (argv && count > 1) {
        const HANDLE reader = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        access["readable"] = reader != INVALID_HANDLE_VALUE;
        if (reader != INVALID_HANDLE_VALUE) {
            CloseHandle(reader);
        }
        // The reader is closed by now: it shares reading only and would itself make this open
        // fail. OPEN_EXISTING neither creates nor truncates, so the probe leaves the content as it
        // was.
        const HANDLE writer =
            CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        access["write_error"] = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (writer != INVALID_HANDLE_VALUE) {
            CloseHandle(writer);
        }
    }
    LocalFree(argv);
    return access;
}

void write_standard(DWORD which, const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void leave_update_request() {
    const auto kind = environment_variable(L"GAME_DOUBLE_UPDATE_REQUEST");
    const auto path = environment_variable(L"ZARO_UPDATE_REQUEST");
    if (!kind || !path) {
        return;
    }
    if (*kind == L"folder") {
        std::filesystem::create_directory(*path);
    } else {
        std::ofstream(std::filesystem::path(*path)) << "{}\n";
    }
}

} // namespace

int wmain(int, wchar_t**) {
    // Taken first, before this process opens anything of its own.
    const auto inherited = zaro::test::inheritable_handle_values();
    if (const auto report_path = environment_variable(L"GAME_DOUBLE_REPORT")) {
        const nlohmann::json report = {
            {"command_line", utf8(GetCommandLineW())},
            {"arguments", zaro::doubles::arguments()},
            {"environment", environment()},
            {"current_folder", current_folder()},
            {"standard_input", standard_handle(STD_INPUT_HANDLE)},
            {"standard_output", standard_handle(STD_OUTPUT_HANDLE)},
            {"standard_error", standard_handle(STD_ERROR_HANDLE)},
            {"rom", rom_access()},
            {"inherited_handles", inherited},
        };
        // The temporary stream closes at the end of this statement, so the report is complete
        // before the standard lines and the exit.
        std::ofstream(std::filesystem::path(*report_path), std::ios::binary) << report.dump(2);
    }
    write_standard(STD_OUTPUT_HANDLE, output_line);
    write_standard(STD_ERROR_HANDLE, error_line);
    leave_update_request();
    if (const auto code = environment_variable(L"GAME_DOUBLE_EXIT_CODE")) {
        // Base 0 reads the prefix: "16" and "0x10" both give 16, while "010" is octal and gives 8.
        // A value such as 0xC0000005 turns negative as an int but keeps its 32 bits as the exit
        // code.
        return static_cast<int>(std::wcstoul(code->c_str(), nullptr, 0));
    }
    return 0;
}
