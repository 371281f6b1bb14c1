#pragma once

#include "playmods/play_mods_window.h"

#include <windows.h>

#include <filesystem>

// Drives the Play / Mods window of a process (another one, or another thread of this one)
// the way a player does.
namespace zaro::test {

// Presses "Choose texture pack folder...", types the folder into the picker's file name box
// and presses Open; an empty folder cancels the picker. True when the picker came and went.
bool pick_pack_folder(DWORD process_id, HWND window, const std::filesystem::path& folder);

// Whether "Enable selected texture pack" is ticked.
bool pack_box_ticked(HWND window);

} // namespace zaro::test
