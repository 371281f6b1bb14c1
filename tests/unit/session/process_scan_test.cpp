#include "session/process_scan.h"

#include "support/error_of.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <optional>

namespace zaro::test {
namespace {

TEST(other_game_process, is_any_other_process_whose_name_begins_with_zaro) {
    constexpr DWORD own = 400;
    // Only the first four letters count, in either case, so "zArO" is refused while "Zar.exe" and
    // a name with a leading blank pass. The last row has a matching name but the caller's own id,
    // 400, and must pass, or the program would refuse itself.
    const struct {
        std::wstring_view name;
        DWORD process_id;
        bool refused;
    } rows[] = {
        {L"ZaroWindowsRT64.exe", 8, true},
        {L"zaroTool.exe", 8, true},
        {L"ZARO-SETUP.EXE", 8, true},
        {L"zArO", 8, true},
        {L"Zar.exe", 8, false},
        {L"Zar", 8, false},
        {L"Zeta.exe", 8, false},
        {L"launcher-original-lus.exe", 8, false},
        {L" Zaro.exe", 8, false},
        {L"", 8, false},
        {L"\uFF3Aaro.exe", 8, false}, // a full-width Z is no ASCII letter
        {L"ZaroWindowsRT64.exe", own, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << std::string(row.name.begin(), row.name.end()) << " " << row.process_id);
        EXPECT_EQ(is_other_game_process(row.name, row.process_id, own), row.refused);
    }
}

std::filesystem::path sleeper(const wchar_t* name) {
    return build_folder() / L"tests" / L"doubles" / name;
}

TEST(process_scan, refuses_a_running_zaro_program_and_passes_other_names) {
    const process_options sleeping{.arguments = {L"60000"}, .capture_output = false};
    {
        const running_process zaro_tool(sleeper(L"zaroTool.exe"), sleeping);
        EXPECT_EQ(error_of(ensure_no_other_game_process), other_game_process_error);
    }
    const running_process zar(sleeper(L"Zar.exe"), sleeping);
    const running_process zeta(sleeper(L"Zeta.exe"), sleeping);
    EXPECT_EQ(error_of(ensure_no_other_game_process), "");
}

} // namespace
} // namespace zaro::test
