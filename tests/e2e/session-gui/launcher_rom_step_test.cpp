// The ROM step and the version chooser of a real launcher run by a player: the boxes and
// dialogs it shows, what it saves and how it ends.
#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "session/rom_image.h"
#include "session/rom_location.h"
#include "session/version_chooser.h"
#include "startup/fatal_error_report.h"
#include "startup/process_state.h"
#include "support/gui_driver.h"
#include "support/play_mods_driver.h"
#include "support/played_session.h"
#include "support/process_runner.h"
#include "support/process_state_guard.h"
#include "support/rom_dialog_driver.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <memory>
#include <string>

namespace zaro::test {
namespace {

// A player's launcher of a sample installation (which these runs never write to) on a
// player-data folder of its own, copied from the sample and naming the sample ROM.
class player_session : public played_session {
protected:
    // The session went on to the Play / Mods window without any dialog before it; closing
    // the window ends the session with 0.
    static void close_play_mods_window(running_process& launcher) {
        HWND window = nullptr;
        gui::eventually([&] {
            window = gui::find_window(launcher.id(), play_mods_window_class);
            return window != nullptr || launcher.has_exited();
        });
        ASSERT_NE(window, nullptr) << "no Play / Mods window";
        EXPECT_EQ(gui::find_window(launcher.id(), gui::dialog_class), nullptr);
        gui::close(window);
        EXPECT_EQ(launcher.wait().exit_code, 0u);
    }
};

TEST_F(player_session, cancelled_rom_dialog_ends_with_0_and_keeps_the_location) {
    const std::string missing = wide_to_utf8((player_data() / L"moved.z64").native());
    write_file(location_file(), missing);
    running_process launcher = start("original-native", {});
    const HWND dialog = confirm_rom_required(launcher.id(), rom_missing_error);
    ASSERT_NE(dialog, nullptr);
    answer_rom_dialog(dialog, {});
    const process_result result = launcher.wait();
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(read_file(location_file()), missing);
}

TEST_F(player_session, a_proven_choice_is_saved_and_the_session_goes_on) {
    std::filesystem::remove(location_file());
    running_process launcher = start("original-native", {});
    const HWND dialog = confirm_rom_required(launcher.id(), required_file_unreadable_error);
    ASSERT_NE(dialog, nullptr);
    answer_rom_dialog(dialog, sample_rom(L".n64"));
    close_play_mods_window(launcher);
    EXPECT_EQ(read_file(location_file()), wide_to_utf8(sample_rom(L".n64").native()));
}

TEST_F(player_session, a_location_holding_nul_bytes_is_asked_for_again) {
    // A damaged disk left zeros after the path; cut at the first one it names the sample ROM.
    write_file(location_file(), wide_to_utf8(sample_rom().native()) + std::string(3, '\0'));
    running_process launcher = start("original-native", {});
    const HWND dialog = confirm_rom_required(launcher.id(), invalid_rom_location_error);
    ASSERT_NE(dialog, nullptr);
    answer_rom_dialog(dialog, sample_rom());
    close_play_mods_window(launcher);
    EXPECT_EQ(read_file(location_file()), wide_to_utf8(sample_rom().native()));
}

// A ROM on a network share is saved with its network root and read back by the launcher.
// Wine's ROM dialog takes no network path ("Path does not exist"), so the launcher's own
// steps after a choice (the proof, then the save) run here, on what the dialog returns.
TEST_F(player_session, a_rom_on_a_network_share_is_saved_with_its_root_and_read_back) {
    temporary_folder shared(L"network-rom", network_share());
    const std::filesystem::path rom = shared.path() / L"roms" / L"zaro3150.z64";
    std::filesystem::create_directories(rom.parent_path());
    ASSERT_TRUE(CopyFileW(sample_rom().c_str(), rom.c_str(), TRUE));
    std::wstring slashes = rom.native();
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    for (const std::wstring& chosen : {rom.native(), slashes}) {
        SCOPED_TRACE(testing::PrintToString(chosen));
        std::filesystem::remove(location_file());
        {
            const process_state_guard guard;
            player_data_folder = player_data();
            rom_path = chosen;
            const std::unique_ptr<rom_image> proven = open_rom_image(rom_path);
            save_rom_location();
        }
        EXPECT_EQ(read_file(location_file()), wide_to_utf8(rom.native()));
        running_process launcher = start("original-native", {});
        close_play_mods_window(launcher);
    }
}

TEST_F(player_session, a_failing_choice_ends_in_the_action_required_box) {
    write_file(location_file(), "zaro3150.z64");
    const std::filesystem::path wrong = player_data() / L"wrong.z64";
    write_file(wrong, std::string(rom_image_size + 1, '\0'));
    running_process launcher = start("original-native", {});
    const HWND dialog = confirm_rom_required(launcher.id(), invalid_rom_location_error);
    ASSERT_NE(dialog, nullptr);
    answer_rom_dialog(dialog, wrong);

    const gui::message_box box = gui::wait_for_message_box(launcher.id(), action_required_caption);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, utf8_to_wide(rom_wrong_kind_error));
    EXPECT_EQ(box.icon, gui::box_icon::error);
    EXPECT_EQ(gui::find_window(launcher.id(), gui::dialog_class, rom_dialog_title), nullptr);
    gui::press_child(box.window, IDOK);
    EXPECT_EQ(launcher.wait().exit_code, 65u);
    EXPECT_EQ(read_file(location_file()), "zaro3150.z64");
}

// The chooser's texts and answers are tested in process; Escape is left out, since Wine's
// task dialog ignores it when there is no Cancel button.
TEST_F(player_session, version_chooser_closed_ends_with_0) {
    running_process launcher = start("remastered-native", {});
    const HWND chooser =
        gui::wait_for_window(launcher.id(), gui::dialog_class, version_chooser_title);
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(gui::child_with_id(chooser, version_button_remaster), nullptr);
    gui::close(chooser);
    EXPECT_EQ(launcher.wait().exit_code, 0u);
    EXPECT_EQ(gui::find_window(launcher.id(), play_mods_window_class), nullptr);
}

TEST_F(player_session, no_version_chooser_with_an_edition) {
    for (const wchar_t* edition : {L"original", L"remaster"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(edition)));
        running_process launcher = start("remastered-native", {}, {L"--edition", edition});
        close_play_mods_window(launcher);
    }
}

} // namespace
} // namespace zaro::test
