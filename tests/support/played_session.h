#pragma once

#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zaro::test {

// Variables to set (or, with nullopt, remove) in a launcher's environment.
using environment_changes = std::map<std::wstring, std::optional<std::wstring>>;

// A player's launcher on a player-data folder of its own, copied from the sample (it names the
// sample ROM); the game double and the update-helper double report into that folder.
class played_session : public testing::Test {
protected:
    played_session();

    // The launcher of a sample installation, told its player data with "--data-dir".
    running_process start(std::string_view edition, environment_changes game,
                          std::vector<std::wstring> arguments = {});
    running_process start_in(const std::filesystem::path& installation, std::string_view edition,
                             environment_changes game, std::vector<std::wstring> arguments = {});
    // Started as a player starts it, with no other option than the arguments: first the
    // installation's player-data-location.txt is made to name this test's player data.
    running_process start_as_player(const std::filesystem::path& installation,
                                    std::string_view edition, environment_changes game,
                                    std::vector<std::wstring> arguments = {});

    // The launcher's Play / Mods window; null (and a failed test) when none came.
    static HWND play_mods_window(const running_process& launcher);
    static void press_play(const running_process& launcher);

    const std::filesystem::path& player_data() const { return data_.path(); }
    std::filesystem::path game_report() const { return player_data() / L"game.json"; }
    std::filesystem::path helper_report() const { return player_data() / L"helper.json"; }
    std::filesystem::path location_file() const { return player_data() / L"rom-location.txt"; }

private:
    running_process launch(const std::filesystem::path& installation, std::string_view edition,
                           environment_changes game, const std::vector<std::wstring>& arguments);

    temporary_folder data_{L"played-session"};
};

} // namespace zaro::test
