#include "session/game_environment.h"

#include "foundation/ascii_case.h"
#include "foundation/durable_writing.h"
#include "foundation/environment_variables.h"
#include "foundation/text_conversion.h"
#include "session/player_data_checks.h"
#include "startup/process_state.h"

#include <windows.h>

#include <string>

namespace zaro {
namespace {

constexpr std::wstring_view scrubbed_prefix = L"ZARO_";
constexpr std::wstring_view vulkan_driver_files = L"VK_DRIVER_FILES";
constexpr std::wstring_view vulkan_icd_filenames = L"VK_ICD_FILENAMES";

void set_variable(const wchar_t* name, const std::wstring& value) {
    SetEnvironmentVariableW(name, value.c_str());
}

void remove_variable(const wchar_t* name) {
    SetEnvironmentVariableW(name, nullptr);
}

} // namespace

std::wstring_view edition_word(std::int32_t choice) {
    return choice == edition_remastered ? L"remastered" : L"original";
}

// The system looks variables up without regard to letter case, so the scrub compares so.
bool is_scrubbed_variable_name(std::wstring_view name) {
    return starts_with_ignoring_ascii_case(name, scrubbed_prefix) ||
           equals_ignoring_ascii_case(name, vulkan_driver_files) ||
           equals_ignoring_ascii_case(name, vulkan_icd_filenames);
}

void scrub_inherited_environment() {
    for (const auto& [name, value] : environment_variables()) {
        if (is_scrubbed_variable_name(name)) {
            remove_variable(name.c_str());
        }
    }
}

std::filesystem::path make_update_request_path() {
    return player_data_folder / temporary_file_name(L"update-request-", L".json");
}

std::filesystem::path export_game_environment(const mods_settings& chosen,
                                              const edition_constants& edition) {
    if (edition_choice == edition_remastered) {
        set_variable(L"ZARO_REMASTER_TEXTURE_PACK",
                     (application_folder / remaster_pack_folder_name).native());
        set_variable(L"ZARO_REMASTER_CIRCUIT_GLOW", L"1");
    }
    // Must follow the remastered block: an enabled pack replaces its texture folder, while the
    // glow variable stays set.
    if (chosen.enabled) {
        set_variable(L"ZARO_REMASTER_TEXTURE_PACK", chosen.folder.native());
    }
    if (edition.libultraship) {
        set_variable(L"ZARO_LUS_IMGUI", L"1");
    } else {
        remove_variable(L"ZARO_LUS_IMGUI");
    }
    set_variable(L"ZARO_RELEASE_VERSION", utf8_to_wide(edition.game_release_version));
    set_variable(L"ZARO_RELEASE_EDITION", std::wstring(edition_word(edition_choice)));
    // Built once and kept, since a second call could give another tick count and the returned path
    // would differ from the exported one.
    std::filesystem::path update_request = make_update_request_path();
    set_variable(L"ZARO_UPDATE_REQUEST", update_request.native());
    set_variable(L"ZARO_OPTIONS_CONFIG", (player_data_folder / options_file_name).native());
    set_variable(L"ZARO_CONTROLLER_PAK", (player_data_folder / controller_pak_file_name).native());
    set_variable(L"ZARO_INPUT_CONFIG", (player_data_folder / input_config_file_name).native());
    return update_request;
}

std::filesystem::path export_game_environment(const mods_settings& chosen) {
    return export_game_environment(chosen, this_edition());
}

} // namespace zaro
