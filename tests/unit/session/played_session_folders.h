#pragma once

#include "editions/edition.h"
#include "support/test_paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace zaro::test {

// Folders of one played session with spaces in every name and trailing separators on the
// two folders, set as the process-wide values: an application folder holding the game
// double, an empty player-data folder and a small ROM file. Combine with a
// process_state_guard, declared first.
struct played_session_folders {
    played_session_folders();

    temporary_folder root{L"session"};
    std::filesystem::path application; // ends in a separator
    std::filesystem::path player_data; // ends in a separator
    std::filesystem::path rom;
    std::filesystem::path game_report; // GAME_DOUBLE_REPORT names it
};

// A JSON report written by a double.
nlohmann::json read_report(const std::filesystem::path& file);

// What the session's last steps take from each build.
inline constexpr edition_constants original_lus_build{
    .identifier = "original-lus",
    .game_release_version = "0.3.2",
    .rule = edition_rule::refuse_remastered_default_original,
    .libultraship = true,
};
inline constexpr edition_constants remastered_lus_build{
    .identifier = "remastered-lus",
    .game_release_version = "0.3.3",
    .rule = edition_rule::refuse_original_always_remastered,
    .libultraship = true,
};
inline constexpr edition_constants remastered_native_build{
    .identifier = "remastered-native",
    .game_release_version = "0.3.2",
    .rule = edition_rule::version_chooser,
    .libultraship = false,
};

} // namespace zaro::test
