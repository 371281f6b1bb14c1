#include "session/game_launch.h"

#include "foundation/text_conversion.h"
#include "played_session_folders.h"
#include "session/session_lock.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/handle_probe.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

// Both streams end up in one log, so the text is compared as a whole, standard output first.
constexpr char game_output[] =
    "game runtime double: standard output\ngame runtime double: standard error\n";

class game_launch : public testing::Test {
protected:
    std::filesystem::path log() const { return folders.player_data / L"last-session.log"; }

    DWORD play() { return run_game_process(open_session_log(), build_game_command_line()); }

    // Must stay ahead of folders. Members are built in order of declaration and destroyed in
    // reverse, so the guard exists before the folders replace the process-wide values and goes
    // away after them.
    const process_state_guard guard;
    const played_session_folders folders;
};

std::string utf8(const std::filesystem::path& path) {
    return wide_to_utf8(path.native());
}

TEST_F(game_launch, the_game_gets_its_command_line_folder_and_standard_handles) {
    write_file(log(), "the previous session's output\n");
    // A handle this process could pass on, as a caller's pipe would be.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const unique_kernel_handle own_event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(own_event);
    const auto inheritable_before = inheritable_handle_values();
    DWORD exit_code = 1;
    {
        // Held as during a session: neither half may reach the game.
        const session_lock lock(folders.player_data);
        exit_code = play();
    }
    EXPECT_EQ(exit_code, 0u);
    const nlohmann::json report = read_report(folders.game_report);

    const std::string application = utf8(folders.application);
    const std::string profile = utf8(folders.player_data) + "profile";
    EXPECT_EQ(report.at("arguments"), nlohmann::json({application + "ZaroWindowsRT64.exe",
                                                      utf8(folders.rom), profile, "play"}));
    EXPECT_EQ(report.at("command_line"), "\"" + application + "ZaroWindowsRT64.exe\" \"" +
                                             utf8(folders.rom) + "\" \"" + profile + "\" play");
    EXPECT_EQ(report.at("current_folder"), application.substr(0, application.size() - 1));

    EXPECT_EQ(report.at("standard_input").at("type"), FILE_TYPE_CHAR);
    EXPECT_EQ(report.at("standard_output").at("type"), FILE_TYPE_DISK);
    const unique_file log_file(CreateFileW(log().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(file_identity(log_file.get()), "");
    EXPECT_EQ(report.at("standard_output").at("file"), file_identity(log_file.get()));
    EXPECT_EQ(report.at("standard_error").at("file"), file_identity(log_file.get()));
    // Only the log and the null device reach the game.
    std::vector<std::uintptr_t> standard_handles = {report.at("standard_input").at("value"),
                                                    report.at("standard_output").at("value")};
    std::sort(standard_handles.begin(), standard_handles.end());
    EXPECT_EQ(report.at("inherited_handles").get<std::vector<std::uintptr_t>>(), standard_handles);
    EXPECT_EQ(report.at("standard_error").at("value"), report.at("standard_output").at("value"));
    EXPECT_EQ(inheritable_handle_values(), inheritable_before) << "the launch left a handle open";

    EXPECT_EQ(read_file(log()), game_output);
}

TEST_F(game_launch, the_exit_code_comes_back_unchanged) {
    // 0xC0000005 has its top bit set, so this row shows that a large code returns as the same
    // DWORD and is not taken for a failed launch.
    const struct {
        const wchar_t* text;
        DWORD code;
    } cases[] = {{L"0", 0}, {L"3", 3}, {L"0xC0000005", 0xC0000005}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        SetEnvironmentVariableW(L"GAME_DOUBLE_EXIT_CODE", row.text);
        EXPECT_EQ(play(), row.code);
    }
}

TEST_F(game_launch, a_log_held_by_another_program_stops_the_launch_only_without_write_sharing) {
    const struct {
        const char* label;
        DWORD sharing;
        bool launches;
    } cases[] = {
        {"reader that allows writing", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"reader that refuses writing", FILE_SHARE_READ, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        write_file(log(), "");
        const unique_file reader(CreateFileW(log().c_str(), GENERIC_READ, row.sharing, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(reader);
        if (row.launches) {
            EXPECT_EQ(play(), 0u);
        } else {
            EXPECT_EQ(error_of([&] { open_session_log(); }), session_log_error);
        }
    }
}

TEST_F(game_launch, a_missing_runtime_leaves_an_empty_log) {
    std::filesystem::remove(folders.application / game_runtime_name);
    write_file(log(), "the previous session's output\n");
    session_log_handles handles = open_session_log();
    EXPECT_EQ(error_of([&] { run_game_process(std::move(handles), build_game_command_line()); }),
              game_start_error);
    EXPECT_EQ(read_file(log()), "");
    // Both log handles were closed: the log can be removed.
    EXPECT_TRUE(std::filesystem::remove(log()));
}

} // namespace
} // namespace zaro::test
