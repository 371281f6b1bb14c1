// Whole played sessions of the four editions, started as a player starts them: what Play
// saves, what the game is told, and the second checks between the window and the game.
#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "playmods/play_mods_commands.h"
#include "playmods/texture_pack.h"
#include "session/game_launch.h"
#include "session/session_lock.h"
#include "session/version_chooser.h"
#include "startup/installed_files.h"
#include "support/gui_driver.h"
#include "support/launcher_runs.h"
#include "support/play_mods_driver.h"
#include "support/played_session.h"
#include "support/test_paths.h"
#include "support/texture_packs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each edition's installation, copied once for the whole program (a remastered one holds
// 6,000 files: seconds of copying under Wine) and removed when it ends. Tests point its
// player-data-location.txt at their own player data and change no installed file.
const fs::path& shared_installation(std::string_view edition) {
    static const temporary_folder root(L"played-editions");
    static std::map<std::string_view, fs::path> copies;
    if (const auto found = copies.find(edition); found != copies.end()) {
        return found->second;
    }
    fs::path folder = root.path() / widen(edition);
    copy_installation(edition, folder, sample_player_data());
    return copies.emplace(edition, std::move(folder)).first->second;
}

// A valid external pack, outside every installation and player-data folder; never changed.
const fs::path& shared_pack() {
    static const struct written_pack {
        written_pack() { write_texture_pack(folder.path()); }
        temporary_folder folder{L"played-pack"};
    } pack;
    return pack.folder.path();
}

// Empties the pack's texture list, which the pack rules refuse.
void break_pack(const fs::path& pack) {
    write_file(pack / L"rt64.json",
               R"({"configuration": {"configurationVersion": 3, "hashVersion": 5}, )"
               R"("textures": []})");
}

// The mods settings file as Play must write it, byte for byte.
std::string mods_file(bool enabled, const fs::path& folder) {
    std::string text = wide_to_utf8(folder.native());
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::string("{\n  \"enabled\": ") + (enabled ? "true" : "false") +
           ",\n  \"folder\": \"" + text + "\",\n  \"schema\": 1\n}\n";
}

// Opens the Mods page and chooses the pack with the folder picker; true once the pack has
// passed the window's check and its box is ticked.
bool choose_pack(const running_process& launcher, HWND window, const fs::path& pack) {
    gui::key(window, VK_F4);
    return pick_pack_folder(launcher.id(), window, pack) &&
           gui::eventually([&] { return pack_box_ticked(window); });
}

// The game's variables that depend on the edition and the pack, and the Vulkan driver
// variables, as the game double saw them, under the names it saw, in any letter case.
json edition_variables_seen(const fs::path& report) {
    const json environment = json::parse(read_file(report)).at("environment");
    json seen = json::object();
    for (const auto& [name, value] : environment.items()) {
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        for (const char* watched :
             {"ZARO_REMASTER_TEXTURE_PACK", "ZARO_REMASTER_CIRCUIT_GLOW", "ZARO_LUS_IMGUI",
              "ZARO_RELEASE_VERSION", "ZARO_RELEASE_EDITION", "VK_ICD_FILENAMES",
              "VK_DRIVER_FILES"}) {
            if (upper == watched) {
                seen[name] = value;
            }
        }
    }
    return seen;
}

constexpr DWORD game_exit_code = 7;

struct played_edition {
    const char* label;
    std::string_view edition;
    int chooser_link; // the version chooser's link the player presses, or 0
    bool pack_on;
    // What the game must be told.
    bool remastered;
    const char* release_version;
    bool lus;
};

class played_edition_session : public played_session,
                               public testing::WithParamInterface<played_edition> {};

TEST_P(played_edition_session, play_saves_the_choice_and_tells_the_game) {
    const played_edition& row = GetParam();
    const fs::path& installation = shared_installation(row.edition);
    // As a caller might have set them: each must be set anew or removed before the game.
    const environment_changes game = {
        {L"GAME_DOUBLE_EXIT_CODE", std::to_wstring(game_exit_code)},
        {L"ZARO_REMASTER_TEXTURE_PACK", L"C:\\inherited"},
        {L"ZARO_REMASTER_CIRCUIT_GLOW", L"inherited"},
        {L"ZARO_LUS_IMGUI", L"inherited"},
        {L"ZARO_RELEASE_VERSION", L"inherited"},
        {L"ZARO_RELEASE_EDITION", L"inherited"},
        // The system finds these under the game's names too.
        {L"zaro_remaster_texture_pack", L"C:\\unvalidated-pack"},
        {L"Zaro_Remaster_Circuit_Glow", L"1"},
        {L"zaro_lus_imgui", L"inherited"},
        {L"vk_icd_filenames", L"C:\\drivers\\other.json"},
        {L"Vk_Driver_Files", L"C:\\drivers\\other.json"},
    };
    running_process launcher = start_as_player(installation, row.edition, game);
    if (row.chooser_link != 0) {
        const HWND chooser =
            gui::wait_for_window(launcher.id(), gui::dialog_class, version_chooser_title);
        ASSERT_NE(chooser, nullptr) << "no version chooser";
        gui::press_child(chooser, row.chooser_link);
    }
    const HWND window = play_mods_window(launcher);
    ASSERT_NE(window, nullptr);
    if (row.pack_on) {
        ASSERT_TRUE(choose_pack(launcher, window, shared_pack()));
    }
    gui::press_child(window, play_command);

    const gui::message_box box =
        gui::wait_for_message_box(launcher.id(), game_exit_warning_caption);
    ASSERT_NE(box.window, nullptr) << "no warning box after the game's exit";
    EXPECT_EQ(box.text, game_exit_warning_text);
    gui::press_child(box.window, IDOK);
    EXPECT_EQ(launcher.wait().exit_code, game_exit_code);

    EXPECT_EQ(read_file(player_data() / mods_settings_file_name),
              row.pack_on ? mods_file(true, shared_pack()) : mods_file(false, {}));
    json expected = {{"ZARO_RELEASE_VERSION", row.release_version},
                     {"ZARO_RELEASE_EDITION", row.remastered ? "remastered" : "original"}};
    if (row.pack_on) {
        expected["ZARO_REMASTER_TEXTURE_PACK"] = wide_to_utf8(shared_pack().native());
    } else if (row.remastered) {
        expected["ZARO_REMASTER_TEXTURE_PACK"] =
            wide_to_utf8((installation / L"remaster-pack").native());
    }
    if (row.remastered) {
        expected["ZARO_REMASTER_CIRCUIT_GLOW"] = "1";
    }
    if (row.lus) {
        expected["ZARO_LUS_IMGUI"] = "1";
    }
    EXPECT_EQ(edition_variables_seen(game_report()), expected);
}

constexpr played_edition played_editions[] = {
    {"original_native_pack_off", "original-native", 0, false, false, "0.3.2", false},
    {"original_native_pack_on", "original-native", 0, true, false, "0.3.2", false},
    {"original_lus_pack_off", "original-lus", 0, false, false, "0.3.2", true},
    {"original_lus_pack_on", "original-lus", 0, true, false, "0.3.2", true},
    {"remastered_native_remaster_chosen_pack_on", "remastered-native", version_button_remaster,
     true, true, "0.3.2", false},
    {"remastered_native_original_chosen_pack_off", "remastered-native", version_button_original,
     false, false, "0.3.2", false},
    {"remastered_lus_pack_off", "remastered-lus", 0, false, true, "0.3.3", true},
    {"remastered_lus_pack_on", "remastered-lus", 0, true, true, "0.3.3", true},
};

INSTANTIATE_TEST_SUITE_P(editions, played_edition_session, testing::ValuesIn(played_editions),
                         [](const testing::TestParamInfo<played_edition>& instance) {
                             return std::string(instance.param.label);
                         });

// After Play the session checks the installation and the pack once more, before the lock.
using second_check = played_session;

TEST_F(second_check, play_refuses_a_pack_changed_while_the_window_is_open) {
    const temporary_folder pack(L"played-pack");
    write_texture_pack(pack.path());
    running_process launcher =
        start_as_player(shared_installation("original-native"), "original-native", {});
    const HWND window = play_mods_window(launcher);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(choose_pack(launcher, window, pack.path()));
    break_pack(pack.path());
    gui::press_child(window, play_command);

    const gui::message_box box =
        gui::wait_for_message_box(launcher.id(), mods_window_error_caption);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, utf8_to_wide(pack_needs_mappings_error));
    EXPECT_EQ(box.icon, gui::box_icon::error);
    gui::press_child(box.window, IDOK);
    ASSERT_TRUE(gui::wait_until_gone(box.window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(fs::exists(player_data() / mods_settings_file_name));

    gui::close(window);
    EXPECT_EQ(launcher.wait().exit_code, 0u);
    EXPECT_FALSE(fs::exists(player_data() / mods_settings_file_name));
    EXPECT_FALSE(fs::exists(game_report()));
    EXPECT_FALSE(fs::exists(player_data() / session_lock_file_name));
}

// Nothing outside the launcher can wait for the moment between the Play command's check and
// the session's own: the launcher waits on nothing there, it hashes the installed files.
// The saved settings file marks the end of the Play command, and from then on a remastered
// launcher hashes its 6,000 files (seconds under Wine) before it looks at the pack again;
// this test needs a few milliseconds of that. An original edition's 76 files leave too
// little time to hit reliably.
TEST_F(second_check, a_pack_changed_after_play_ends_the_session_at_its_own_check) {
    const temporary_folder pack(L"played-pack");
    write_texture_pack(pack.path());
    running_process launcher = start_as_player(
        shared_installation("remastered-lus"), "remastered-lus",
        {{L"GAME_DOUBLE_EXIT_CODE", std::to_wstring(game_exit_code)}}, {L"--install"});
    const HWND window = play_mods_window(launcher);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(choose_pack(launcher, window, pack.path()));
    gui::press_child(window, play_command);
    ASSERT_TRUE(gui::eventually([&] {
        return fs::exists(player_data() / mods_settings_file_name) || launcher.has_exited();
    }));
    break_pack(pack.path());

    const process_result result = launcher.wait();
    EXPECT_TRUE(refused_with(result, pack_needs_mappings_error))
        << (result.exit_code == game_exit_code ? "the session checked the pack before the "
                                                 "test changed it"
                                               : "");
    EXPECT_EQ(read_file(player_data() / mods_settings_file_name), mods_file(true, pack.path()));
    EXPECT_FALSE(fs::exists(game_report()));
    EXPECT_FALSE(fs::exists(player_data() / session_lock_file_name));
}

TEST_F(second_check, an_installed_file_changed_while_the_window_is_open_ends_the_session) {
    const temporary_folder installation(L"played-changed");
    copy_installation("original-native", installation.path(), player_data());
    const std::wstring changed_file = L"docs/README.txt";
    const struct {
        const char* label;
        std::function<void(const fs::path&)> change;
        const char* sentence;
    } changes[] = {
        {"one byte changed", change_one_byte, installed_files_changed_error},
        {"removed", [](const fs::path& file) { fs::remove(file); }, required_file_unreadable_error},
    };
    for (const auto& row : changes) {
        SCOPED_TRACE(row.label);
        running_process launcher = start_as_player(
            installation.path(), "original-native",
            {{L"GAME_DOUBLE_EXIT_CODE", std::to_wstring(game_exit_code)}}, {L"--install"});
        const HWND window = play_mods_window(launcher);
        ASSERT_NE(window, nullptr);
        row.change(installation.path() / changed_file);
        gui::press_child(window, play_command);

        EXPECT_TRUE(refused_with(launcher.wait(), row.sentence));
        EXPECT_EQ(read_file(player_data() / mods_settings_file_name), mods_file(false, {}));
        EXPECT_FALSE(fs::exists(game_report()));
        EXPECT_FALSE(fs::exists(player_data() / session_lock_file_name));
        copy_sample_file("original-native", changed_file, installation.path());
        fs::remove(player_data() / mods_settings_file_name);
    }
}

} // namespace
} // namespace zaro::test
