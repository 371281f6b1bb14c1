#include "session/game_launch.h"

#include "startup/process_state.h"
#include "support/gui_driver.h"
#include "support/modal_driver.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

namespace zaro::test {
namespace {

TEST(game_exit_report, a_failed_exit_shows_one_warning_box) {
    const process_state_guard guard;
    unattended = false;
    gui::message_box box;
    modal_driver player([&] {
        box = gui::wait_for_message_box(GetCurrentProcessId(), game_exit_warning_caption);
        if (box.window) {
            gui::press_child(box.window, IDOK);
            gui::wait_until_gone(box.window);
        }
    });
    report_game_exit(3);
    // Any window after the OK: the report returns only once it is closed.
    const int boxes_after_ok = player.finish();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.caption, L"Zaro 3150");
    EXPECT_EQ(box.text, L"The game exited with an error. Your saves are retained. Details are in "
                        L"last-session.log in your player-data folder.");
    EXPECT_EQ(box.icon, gui::box_icon::warning);
    EXPECT_EQ(boxes_after_ok, 0);
}

TEST(game_exit_report, no_box_after_a_clean_exit_or_when_unattended) {
    const struct {
        DWORD exit_code;
        bool unattended;
    } cases[] = {{0, false}, {0, true}, {3, true}, {0xC0000005, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.exit_code << (row.unattended ? " unattended" : ""));
        const process_state_guard guard;
        unattended = row.unattended;
        // Closes a box that should not be there, so that the test ends either way.
        modal_driver rescuer([] {});
        report_game_exit(row.exit_code);
        EXPECT_EQ(rescuer.finish(), 0) << "a box was shown";
    }
}

} // namespace
} // namespace zaro::test
