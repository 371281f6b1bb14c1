#pragma once

#include "editions/edition.h"
#include "playmods/mods_settings.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zaro {

inline constexpr const wchar_t* remaster_pack_folder_name = L"remaster-pack";
inline constexpr const wchar_t* options_file_name = L"options.json";

// "remastered" for choice 1, otherwise "original".
std::wstring_view edition_word(std::int32_t choice);

// Inherited variables that must not reach the game: every name that begins with "ZARO_" and
// the two Vulkan loader variables that would choose another driver, in any ASCII letter case.
bool is_scrubbed_variable_name(std::wstring_view name);

// Removes every variable of the process environment that the rule above names.
void scrub_inherited_environment();

// player_data_folder / "update-request-<process id>-<tick count>.json".
std::filesystem::path make_update_request_path();

// Sets the game's variables in the process environment, which the game inherits, from
// edition_choice, application_folder, player_data_folder and the edition's release version
// and runtime kind. Returns the update-request path it exported. Failed sets are ignored.
std::filesystem::path export_game_environment(const mods_settings& chosen,
                                              const edition_constants& edition);
std::filesystem::path export_game_environment(const mods_settings& chosen);

} // namespace zaro
