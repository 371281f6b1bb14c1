#include "session/game_environment.h"

#include "foundation/environment_variables.h"
#include "foundation/text_conversion.h"
#include "played_session_folders.h"
#include "session/game_launch.h"
#include "startup/process_state.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace zaro::test {
namespace {

// Keeps the variables that begin with exactly ZARO_ in upper case. Comparing the whole map then
// shows a missing, a wrong and an unexpected variable alike.
std::map<std::wstring, std::wstring> zaro_variables() {
    std::map<std::wstring, std::wstring> found;
    for (const auto& [name, value] : environment_variables()) {
        if (name.starts_with(L"ZARO_")) {
            found[name] = value;
        }
    }
    return found;
}

TEST(scrubbed_variable_name, takes_the_prefix_and_the_two_vulkan_names_in_any_letter_case) {
    const struct {
        std::wstring_view name;
        bool scrubbed;
    } rows[] = {
        {L"ZARO_", true},
        {L"ZARO_OPTIONS_CONFIG", true},
        {L"ZARO_LUS_IMGUI", true},
        {L"ZARO_SOMETHING_NEW", true},
        {L"VK_DRIVER_FILES", true},
        {L"VK_ICD_FILENAMES", true},
        {L"ZARO", false},
        {L"ZAR", false},
        {L"ZAROX", false},
        {L"zaro_options_config", true},
        {L"Zaro_Remaster_Circuit_Glow", true},
        {L"zaro_", true},
        {L"zAro_", true},
        {L"zaro", false},
        {L"XZARO_", false},
        {L"VK_DRIVER_FILES2", false},
        {L"VK_ICD_FILENAMES_EXTRA", false},
        {L"vk_icd_filenames", true},
        {L"Vk_Driver_Files", true},
        {L"vk_icd_filenames2", false},
        // Only ASCII letters fold: a dotless i is no i.
        {L"ZAR\u0131_", false},
        {L"VK_\u0131CD_FILENAMES", false},
        {L"VK_ADD_DRIVER_FILES", false},
        {L"VK_LAYER_PATH", false},
        {L"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        EXPECT_EQ(is_scrubbed_variable_name(row.name), row.scrubbed);
    }
}

TEST(update_request_path, names_this_process_and_the_tick_count_in_the_player_data_folder) {
    const process_state_guard guard;
    // The trailing separator must not show up in the result: the parent folder is expected without
    // it.
    player_data_folder = L"D:\\Player Data\\";
    const std::filesystem::path request = make_update_request_path();
    EXPECT_EQ(request.parent_path(), std::filesystem::path(L"D:\\Player Data"));
    const std::wstring name = request.filename().native();
    const std::wstring prefix = L"update-request-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    ASSERT_TRUE(name.starts_with(prefix)) << request;
    ASSERT_TRUE(name.ends_with(L".json")) << request;
    // The 5 is the length of ".json". With process 42, "update-request-42-98765.json" has 28
    // characters and a prefix of 18, so 28 - 18 - 5 leaves the 5 digits "98765".
    const std::wstring ticks = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    ASSERT_FALSE(ticks.empty());
    // A count padded with zeros fails here, and the next check rejects a sign, a blank or a
    // hexadecimal letter.
    EXPECT_NE(ticks.front(), L'0');
    EXPECT_EQ(ticks.find_first_not_of(L"0123456789"), std::wstring::npos) << request;
}

struct export_case {
    const char* label;
    const edition_constants* build; // null: this build's constants
    std::int32_t choice;
    mods_settings chosen;
    std::map<std::wstring, std::wstring> expected; // besides the four that every case has
};

TEST(game_environment, sets_the_variables_of_each_edition_and_pack_state) {
    const std::filesystem::path pack = L"E:\\Packs\\Neon Pack";
    // An enabled pack is exported from its chosen folder in either edition. With the pack off, the
    // remastered edition falls back to remaster-pack in the application folder, even when another
    // folder is remembered, and the original edition gets no pack variable. The circuit glow
    // follows the chosen edition rather than the build, as the last case shows, whereas
    // ZARO_LUS_IMGUI appears only for the builds with libultraship set.
    const export_case cases[] = {
        {"original-native, pack off",
         nullptr,
         edition_original,
         {},
         {{L"ZARO_RELEASE_VERSION", L"0.3.2"}, {L"ZARO_RELEASE_EDITION", L"original"}}},
        {"original-lus, pack on",
         &original_lus_build,
         edition_original,
         {.enabled = true, .folder = pack},
         {{L"ZARO_REMASTER_TEXTURE_PACK", pack.native()},
          {L"ZARO_LUS_IMGUI", L"1"},
          {L"ZARO_RELEASE_VERSION", L"0.3.2"},
          {L"ZARO_RELEASE_EDITION", L"original"}}},
        {"remastered-lus, pack off but remembered",
         &remastered_lus_build,
         edition_remastered,
         {.enabled = false, .folder = pack},
         {{L"ZARO_REMASTER_TEXTURE_PACK", L"C:\\Games\\Zaro 3150\\remaster-pack"},
          {L"ZARO_REMASTER_CIRCUIT_GLOW", L"1"},
          {L"ZARO_LUS_IMGUI", L"1"},
          {L"ZARO_RELEASE_VERSION", L"0.3.3"},
          {L"ZARO_RELEASE_EDITION", L"remastered"}}},
        {"remastered-native, pack on",
         &remastered_native_build,
         edition_remastered,
         {.enabled = true, .folder = pack},
         {{L"ZARO_REMASTER_TEXTURE_PACK", pack.native()},
          {L"ZARO_REMASTER_CIRCUIT_GLOW", L"1"},
          {L"ZARO_RELEASE_VERSION", L"0.3.2"},
          {L"ZARO_RELEASE_EDITION", L"remastered"}}},
        {"remastered-native choosing original, pack off",
         &remastered_native_build,
         edition_original,
         {},
         {{L"ZARO_RELEASE_VERSION", L"0.3.2"}, {L"ZARO_RELEASE_EDITION", L"original"}}},
    };
    for (const export_case& row : cases) {
        SCOPED_TRACE(row.label);
        const process_state_guard guard;
        application_folder = L"C:\\Games\\Zaro 3150\\";
        // Has no trailing separator, unlike the application folder above; the expected paths still
        // need exactly one between the folder and the file name.
        player_data_folder = L"D:\\Player Data";
        edition_choice = row.choice;
        // Must run before the export: it removes every ZARO_ name, so afterwards it would take the
        // exported variables away as well.
        scrub_inherited_environment();
        // The native builds remove it by name even when it was set after the scrub.
        SetEnvironmentVariableW(L"ZARO_LUS_IMGUI", L"inherited");
        // The request path contains the process id and a tick count, so the table cannot hold it.
        // The returned path is used instead, which also proves that the variable and the return
        // value agree.
        const std::filesystem::path request = row.build
                                                  ? export_game_environment(row.chosen, *row.build)
                                                  : export_game_environment(row.chosen);
        std::map<std::wstring, std::wstring> expected = row.expected;
        expected[L"ZARO_UPDATE_REQUEST"] = request.native();
        expected[L"ZARO_OPTIONS_CONFIG"] = L"D:\\Player Data\\options.json";
        expected[L"ZARO_CONTROLLER_PAK"] = L"D:\\Player Data\\controller.mpk";
        expected[L"ZARO_INPUT_CONFIG"] = L"D:\\Player Data\\input.cfg";
        EXPECT_EQ(zaro_variables(), expected);
        EXPECT_EQ(request.parent_path(), std::filesystem::path(L"D:\\Player Data"));
    }
}

// What the game double finds in its environment after the scrub and the export.
nlohmann::json environment_seen_by_game(const std::map<std::wstring, std::wstring>& inherited) {
    // Building this sets the application, player-data and ROM paths that the export and the launch
    // use, so it has to come first. It must also live until the report is read, because the report
    // lies under its root folder.
    const played_session_folders folders;
    for (const auto& [name, value] : inherited) {
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    scrub_inherited_environment();
    export_game_environment({});
    EXPECT_EQ(run_game_process(open_session_log(), build_game_command_line()), 0u);
    return read_report(folders.game_report).at("environment");
}

TEST(game_environment, inherited_zaro_and_vulkan_driver_variables_never_reach_the_game) {
    const process_state_guard guard;
    edition_choice = edition_original;
    const nlohmann::json seen = environment_seen_by_game({
        {L"ZARO_OPTIONS_CONFIG", L"C:\\elsewhere\\options.json"},
        {L"ZARO_", L"bare prefix"},
        {L"ZARO_LUS_IMGUI", L"1"},
        {L"ZARO_DEBUG_OVERLAY", L"1"},
        {L"VK_DRIVER_FILES", L"C:\\drivers\\a.json"},
        {L"VK_ICD_FILENAMES", L"C:\\drivers\\b.json"},
        {L"ZARO", L"no underscore"},
        {L"ZAROX", L"longer"},
        {L"VK_DRIVER_FILES_EXTRA", L"longer"},
        {L"VK_ICD_FILENAMES2", L"longer"},
        {L"VK_LAYER_PATH", L"C:\\layers"},
    });
    for (const char* name :
         {"ZARO_", "ZARO_LUS_IMGUI", "ZARO_DEBUG_OVERLAY", "VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) {
        EXPECT_FALSE(seen.contains(name)) << name;
    }
    EXPECT_EQ(seen.value("ZARO_OPTIONS_CONFIG", ""),
              wide_to_utf8((player_data_folder / L"options.json").native()));
    const std::map<std::string, std::string> look_alikes = {
        {"ZARO", "no underscore"},           {"ZAROX", "longer"},
        {"VK_DRIVER_FILES_EXTRA", "longer"}, {"VK_ICD_FILENAMES2", "longer"},
        {"VK_LAYER_PATH", "C:\\layers"},
    };
    for (const auto& [name, value] : look_alikes) {
        EXPECT_EQ(seen.value(name, "<missing>"), value) << name;
    }
}

TEST(game_environment, names_in_another_letter_case_never_reach_the_game) {
    const process_state_guard guard;
    edition_choice = edition_original;
    const nlohmann::json seen =
        environment_seen_by_game({{L"zaro_remaster_texture_pack", L"C:\\unvalidated-pack"},
                                  {L"Zaro_Remaster_Circuit_Glow", L"1"},
                                  {L"zaro_options_config", L"C:\\elsewhere\\options.json"},
                                  {L"vk_icd_filenames", L"C:\\drivers\\b.json"},
                                  {L"Vk_Driver_Files", L"C:\\drivers\\a.json"}});
    for (const auto& [name, value] : seen.items()) {
        std::string upper = name;
        for (char& byte : upper) {
            byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
        }
        EXPECT_FALSE(upper.starts_with("ZARO_REMASTER_") || upper.starts_with("VK_DRIVER_") ||
                     upper.starts_with("VK_ICD_"))
            << name << "=" << value;
    }
    EXPECT_EQ(seen.value("ZARO_OPTIONS_CONFIG", ""),
              wide_to_utf8((player_data_folder / L"options.json").native()));
    EXPECT_FALSE(seen.contains("zaro_options_config"));
}

} // namespace
} // namespace zaro::test
