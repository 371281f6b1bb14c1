// Whole played sessions of real launchers: Play pressed in the Play / Mods window, the game
// double run to its end, and what the player and the installer then see.
#include "foundation/text_conversion.h"
#include "session/game_launch.h"
#include "session/session_lock.h"
#include "support/gui_driver.h"
#include "support/play_mods_driver.h"
#include "support/played_session.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

TEST_F(played_session, a_failed_game_is_reported_and_its_code_returned) {
    running_process launcher = start("original-native", {{L"GAME_DOUBLE_EXIT_CODE", L"3"}});
    // The launcher stays alive behind its warning box until OK is pressed further down, so waiting
    // for its exit at this point would stall the test.
    press_play(launcher);
    const gui::message_box box =
        gui::wait_for_message_box(launcher.id(), game_exit_warning_caption);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, game_exit_warning_text);
    EXPECT_EQ(box.icon, gui::box_icon::warning);
    // While the box is open the lock is held: an installer's session of another edition is refused.
    {
        // This session has to finish before OK is pressed below, since dismissing the box lets the
        // first launcher end and the lock would no longer be certain to be held. With --install
        // the refusal arrives on standard error, so there is no box to dismiss.
        running_process second = start("original-lus", {}, {L"--install"});
        press_play(second);
        const process_result refused = second.wait();
        EXPECT_EQ(refused.exit_code, 65u);
        EXPECT_EQ(refused.standard_error, session_running_error);
    }
    gui::press_child(box.window, IDOK);
    const process_result result = launcher.wait();
    EXPECT_EQ(result.exit_code, 3u);
    EXPECT_EQ(read_file(player_data() / session_log_name),
              "game runtime double: standard output\ngame runtime double: standard error\n");
    const nlohmann::json report = nlohmann::json::parse(read_file(game_report()));
    EXPECT_TRUE(report.at("rom").at("readable"));
    // On Windows this error means another open handle denies write sharing, so the ROM is held
    // against writers while the game runs, yet the game can still read it.
    EXPECT_EQ(report.at("rom").at("write_error"), ERROR_SHARING_VIOLATION);
}

TEST_F(played_session, an_installer_session_passes_a_crash_code_on_without_a_box) {
    running_process launcher =
        start("original-native", {{L"GAME_DOUBLE_EXIT_CODE", L"0xC0000005"}}, {L"--install"});
    press_play(launcher);
    // Nothing in this test presses OK, so a warning box would keep this wait from ending normally.
    // The crash code has its top bit set and must come back as the same unsigned 32-bit value.
    const process_result result = launcher.wait();
    EXPECT_EQ(result.exit_code, 0xC0000005u);
    EXPECT_EQ(result.standard_error, "");
}

TEST_F(played_session, a_request_left_by_the_game_goes_to_the_update_helper) {
    // The original-lus sample ships no helper; a copy with one verifies faster than the
    // remastered installation.
    const temporary_folder installation(L"played-session-lus");
    copy_installation("original-lus", installation.path(), player_data());
    std::filesystem::copy_file(sample_installation("remastered-lus") / L"Quillon.exe",
                               installation.path() / L"Quillon.exe");
    running_process launcher =
        start_in(installation.path(), "original-lus", {{L"GAME_DOUBLE_UPDATE_REQUEST", L"file"}});
    press_play(launcher);
    const process_result result = launcher.wait();
    EXPECT_EQ(result.exit_code, 0u);
    const nlohmann::json game = nlohmann::json::parse(read_file(game_report()));
    const nlohmann::json helper = nlohmann::json::parse(read_file_when_placed(helper_report()));
    const std::string request = game.at("environment").at("ZARO_UPDATE_REQUEST");
    EXPECT_EQ(helper.at("arguments").at(5), request);
    EXPECT_EQ(helper.at("arguments").at(4), "original");
    EXPECT_TRUE(std::filesystem::exists(utf8_to_wide(request)));
}

TEST_F(played_session, the_game_inherits_none_of_the_callers_handles) {
    // The launcher inherits this event and its output pipes from this test, as it would an
    // installer's.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const unique_kernel_handle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    running_process launcher = start("original-native", {});
    press_play(launcher);
    EXPECT_EQ(launcher.wait().exit_code, 0u);
    const nlohmann::json report = nlohmann::json::parse(read_file(game_report()));
    const auto inherited = report.at("inherited_handles").get<std::vector<std::uintptr_t>>();
    EXPECT_EQ(std::count(inherited.begin(), inherited.end(),
                         reinterpret_cast<std::uintptr_t>(event.get())),
              0);
    // Only the session log and the null device behind the game's standard handles.
    std::vector<std::uintptr_t> standard_handles = {report.at("standard_input").at("value"),
                                                    report.at("standard_output").at("value")};
    std::sort(standard_handles.begin(), standard_handles.end());
    EXPECT_EQ(inherited, standard_handles);
}

TEST_F(played_session, closing_the_window_plays_nothing) {
    running_process launcher = start("original-native", {});
    const HWND window = gui::wait_for_window(launcher.id(), play_mods_window_class);
    ASSERT_NE(window, nullptr);
    gui::close(window);
    EXPECT_EQ(launcher.wait().exit_code, 0u);
    // Looked at after the launcher has ended; the absent report is the evidence that no game ran.
    EXPECT_FALSE(std::filesystem::exists(game_report()));
    EXPECT_FALSE(std::filesystem::exists(player_data() / session_lock_file_name));
}

} // namespace
} // namespace zaro::test
