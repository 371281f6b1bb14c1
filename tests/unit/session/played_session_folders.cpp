/*
 * Lays out the folders of one played session on disk, points the process-wide paths and the
 * double's report variable at them, and parses the reports that doubles write.
 */
#include "played_session_folders.h"

#include "session/game_launch.h"
#include "startup/process_state.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace zaro::test {

// Appending an empty path is what adds the trailing separator. The values set here are not put
// back by this type.
played_session_folders::played_session_folders()
    : application(root.path() / L"Zaro 3150 app" / L""),
      player_data(root.path() / L"player data" / L""),
      rom(root.path() / L"my roms" / L"zaro 3150.z64"), game_report(root.path() / L"game.json") {
    std::filesystem::create_directories(application);
    std::filesystem::create_directories(player_data);
    std::filesystem::create_directories(rom.parent_path());
    // A copy, so that a test may delete the runtime without harming the sample installation.
    std::filesystem::copy_file(sample_installation("original-native") / game_runtime_name,
                               application / game_runtime_name);
    write_file(rom, "not a real ROM");
    application_folder = application;
    player_data_folder = player_data;
    rom_path = rom;
    SetEnvironmentVariableW(L"GAME_DOUBLE_REPORT", game_report.c_str());
}

nlohmann::json read_report(const std::filesystem::path& file) {
    return nlohmann::json::parse(read_file(file));
}

} // namespace zaro::test
