#pragma once

#include <cstdint>
#include <string_view>

namespace zaro {

// Files of the player-data folder that the checks read and the game is pointed at.
inline constexpr const wchar_t* controller_pak_file_name = L"controller.mpk";
inline constexpr const wchar_t* input_config_file_name = L"input.cfg";

inline constexpr std::uint64_t controller_pak_size = 32768;
inline constexpr std::uint64_t input_config_max_bytes = 1048576;

inline constexpr const char* controller_pak_size_error =
    "Existing Controller Pak size differs. Your save was preserved.";
inline constexpr const char* input_config_unsupported_error =
    "Existing controller settings are unsupported. They were preserved.";
inline constexpr const char* player_data_missing_error =
    "Player data is missing. Run the installer again.";

// The header rule over the raw bytes of "input.cfg": the first line that holds a token,
// once its "#" comment is cut, must be exactly the tokens "zaro-input" and "1".
bool is_valid_input_config_header(std::string_view content);

// Each tests its file in player_data_folder only when something exists under its name;
// none of them writes anything.
void check_controller_pak();
void check_input_config_header();
void check_player_data_present();

// The session's player-data steps in their order: the folder rule on player_data_folder,
// then the three checks above.
void check_player_data();

} // namespace zaro
