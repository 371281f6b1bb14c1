#pragma once

#include "playmods/play_mods_control_ids.h"
#include "playmods/play_mods_window.h"

#include <windows.h>

#include <exception>
#include <filesystem>

namespace zaro {

inline constexpr const char* cannot_open_folder_picker_error =
    "Cannot open the texture folder picker.";
inline constexpr const char* enable_pack_to_validate_error =
    "Enable a selected pack to validate it.";

inline constexpr const wchar_t* mods_window_error_caption = L"Zaro 3150 Mods";
inline constexpr const wchar_t* folder_picker_title =
    L"Choose an external RT64 texture pack folder";

// Runs the command named by id; false when id is none of the window's commands. A failure
// is shown in the window's error box and leaves the window open.
bool handle_play_mods_command(HWND window, play_mods_window_state& state, int id) noexcept;

// The folder the player picked, empty after a cancel. Raises when the picker cannot be made.
std::filesystem::path pick_texture_pack_folder(HWND owner);

// Shows settings in the folder box and the check box.
void refresh_mods_controls(const play_mods_window_state& state) noexcept;

void show_mods_window_error(HWND owner, const std::exception& error) noexcept;

} // namespace zaro
