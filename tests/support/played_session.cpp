/*
 * Starts launchers for tests on a private copy of the player data and reaches their Play / Mods
 * window. The public ways to start differ in how the launcher learns the data folder, by option or
 * by location file, and meet in one function that sets the report paths and creates the process.
 * The returned process object belongs to the test, which hands it back to find the window or press
 * Play.
 */
#include "support/played_session.h"

#include "foundation/text_conversion.h"
#include "playmods/play_mods_commands.h"
#include "support/gui_driver.h"
#include "support/play_mods_driver.h"

namespace zaro::test {

played_session::played_session() {
    copy_player_data(data_.path());
}

running_process played_session::start(std::string_view edition, environment_changes game,
                                      std::vector<std::wstring> arguments) {
    return start_in(sample_installation(edition), edition, std::move(game), std::move(arguments));
}

running_process played_session::start_in(const std::filesystem::path& installation,
                                         std::string_view edition, environment_changes game,
                                         std::vector<std::wstring> arguments) {
    arguments.push_back(L"--data-dir");
    arguments.push_back(data_.path().native());
    return launch(installation, edition, std::move(game), arguments);
}

running_process played_session::start_as_player(const std::filesystem::path& installation,
                                                std::string_view edition, environment_changes game,
                                                std::vector<std::wstring> arguments) {
    // This changes the installation folder itself and is not undone here, so pass a folder that
    // belongs to the test.
    write_file(installation / L"player-data-location.txt", wide_to_utf8(data_.path().native()));
    return launch(installation, edition, std::move(game), arguments);
}

running_process played_session::launch(const std::filesystem::path& installation,
                                       std::string_view edition, environment_changes game,
                                       const std::vector<std::wstring>& arguments) {
    // Both report paths are set last and replace whatever the caller put under these names.
    game[L"GAME_DOUBLE_REPORT"] = game_report().native();
    game[L"HELPER_DOUBLE_REPORT"] = helper_report().native();
    return running_process(installation / launcher_name(edition),
                           {.arguments = arguments, .environment = game});
}

HWND played_session::play_mods_window(const running_process& launcher) {
    const HWND window = gui::wait_for_window(launcher.id(), play_mods_window_class);
    // EXPECT_NE records the failure but lets the test go on, so callers still have to handle null,
    // as press_play does.
    EXPECT_NE(window, nullptr) << "no Play / Mods window";
    return window;
}

void played_session::press_play(const running_process& launcher) {
    if (const HWND window = play_mods_window(launcher)) {
        gui::press_child(window, play_command);
    }
}

} // namespace zaro::test
