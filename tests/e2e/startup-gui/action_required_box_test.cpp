#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "startup/fatal_error_report.h"
#include "startup/launch_options.h"
#include "support/gui_driver.h"
#include "support/launcher_runs.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <optional>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view edition = "original-native";

struct report_case {
    const char* name;
    std::vector<std::wstring> arguments;
    std::optional<std::string> location; // player-data-location.txt; nullopt: the sample's
    const char* sentence;
    bool in_a_box;               // otherwise on standard error
    bool launcher_alone = false; // an installation of the launcher only: its check fails
};

// Errors before and after the options, with and without an unattended option before them.
const report_case report_cases[] = {
    {"an unknown option alone", {L"--bogus"}, std::nullopt, unknown_launch_option_error, true},
    {"an unknown option before --install",
     {L"--bogus", L"--install"},
     std::nullopt,
     unknown_launch_option_error,
     true},
    {"an unknown option after --install",
     {L"--install", L"--bogus"},
     std::nullopt,
     unknown_launch_option_error,
     false},
    {"a bad edition value", {L"--edition", L"Remaster"}, std::nullopt, choose_edition_error, true},
    {"invalid UTF-8 in the location file, no options",
     {},
     "T:\\\xC3(",
     invalid_saved_file_path_error,
     true},
    {"invalid UTF-8 in the location file after --install",
     {L"--install"},
     "T:\\\xC3(",
     invalid_saved_file_path_error,
     false},
    {"an error of the game session, no options",
     {},
     std::nullopt,
     required_file_unreadable_error,
     true,
     true},
    {"an error of the game session after --install",
     {L"--install"},
     std::nullopt,
     required_file_unreadable_error,
     false,
     true},
};

TEST(fatal_error_report, shows_a_box_unless_unattended) {
    temporary_folder folder(L"box");
    const fs::path installation = folder.path() / L"installation";
    copy_installation(edition, installation, folder.path() / L"player-data");
    const std::string sample_location = read_file(installation / L"player-data-location.txt");
    const fs::path launcher_alone = folder.path() / L"launcher-alone";
    copy_launcher_only(edition, launcher_alone, folder.path() / L"player-data");

    for (const report_case& check : report_cases) {
        SCOPED_TRACE(check.name);
        write_file(installation / L"player-data-location.txt",
                   check.location.value_or(sample_location));
        running_process launcher((check.launcher_alone ? launcher_alone : installation) /
                                     launcher_name(edition),
                                 {.arguments = check.arguments});
        if (check.in_a_box) {
            const gui::message_box box =
                gui::wait_for_message_box(launcher.id(), action_required_caption);
            ASSERT_NE(box.window, nullptr)
                << "no box captioned \"Zaro 3150 \u2014 action required\"";
            EXPECT_EQ(box.text, utf8_to_wide(check.sentence));
            EXPECT_EQ(box.icon, gui::box_icon::error);
            EXPECT_EQ(GetWindow(box.window, GW_OWNER), nullptr);
            EXPECT_FALSE(launcher.has_exited()) << "the box does not wait for the player";
            gui::press_child(box.window, IDOK);
            const process_result result = launcher.wait(30000);
            EXPECT_EQ(result.exit_code, fatal_error_exit_code);
            EXPECT_EQ(result.standard_error, "");
        } else {
            // A box would block the run until the wait gives up.
            EXPECT_TRUE(refused_with(launcher.wait(30000), check.sentence));
        }
    }
}

} // namespace
} // namespace zaro::test
