/*
 * Gives a launcher an option it does not know, dismisses the resulting error box and checks that
 * the run ends with 65 and nothing on standard error.
 */
#include "support/gui_driver.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace zaro::test {
namespace {

TEST(action_required_box, shows_an_unknown_option_and_ends_with_65) {
    const auto launcher = sample_installation("original-native") / launcher_name("original-native");
    running_process process(launcher, {.arguments = {L"--bogus"}});
    const gui::message_box box =
        gui::wait_for_message_box(process.id(), L"Zaro 3150 \u2014 action required");
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, L"Unknown launch option.");
    EXPECT_EQ(box.icon, gui::box_icon::error);
    // The process waits behind its box, so OK must come before the wait below.
    gui::press_child(box.window, IDOK);
    const process_result result = process.wait();
    EXPECT_EQ(result.exit_code, 65u);
    EXPECT_EQ(result.standard_error, "");
}

} // namespace
} // namespace zaro::test
