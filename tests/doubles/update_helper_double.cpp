// Stands in for the update helper "Quillon.exe". It writes its arguments as split and its
// process id to the file named by HELPER_DOUBLE_REPORT (JSON), then, when HELPER_DOUBLE_HOLD
// names an event, waits for that event before it exits, so a test can see it still running.
#include "double_support.h"

#include <filesystem>
#include <fstream>

int wmain(int, wchar_t**) {
    using namespace zaro::doubles;
    if (const auto report = environment_variable(L"HELPER_DOUBLE_REPORT")) {
        const std::wstring partial = *report + L".partial";
        std::ofstream(std::filesystem::path(partial), std::ios::binary) << nlohmann::json{
            {"arguments", arguments()}, {"process_id", GetCurrentProcessId()}}.dump(2);
        // Whole or absent: a test polls for the report while this process runs.
        MoveFileExW(partial.c_str(), report->c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (const auto hold = environment_variable(L"HELPER_DOUBLE_HOLD")) {
        if (const HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, hold->c_str())) {
            WaitForSingleObject(event, 60000);
            CloseHandle(event);
        }
    }
    return 0;
}
