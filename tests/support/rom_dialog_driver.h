#pragma once

#include <windows.h>

#include <filesystem>

// Drives the ROM step of a launcher (another process, or this one from a second thread)
// the way a player does: the ROM-required box, then the ROM dialog.
namespace zaro::test {

// Waits for the ROM-required box, checks that it shows the error and the request to select
// the ROM with the information icon, confirms it and returns the ROM dialog that follows;
// null (and a failed test) when either did not come.
HWND confirm_rom_required(DWORD process_id, const char* error);

// Types the file into the dialog's file name box and presses Open; an empty file cancels.
void answer_rom_dialog(HWND dialog, const std::filesystem::path& file);

} // namespace zaro::test
