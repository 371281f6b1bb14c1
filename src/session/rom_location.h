#pragma once

#include "session/rom_image.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

namespace zaro {

inline constexpr std::uint64_t rom_location_max_bytes = 32768;

inline constexpr const char* invalid_rom_location_error =
    "The saved ROM location is invalid. Select your ROM again.";
inline constexpr const char* rom_location_save_error = "Cannot save the selected ROM location.";

inline constexpr const wchar_t* rom_required_caption = L"Zaro 3150 \u2014 ROM required";
inline constexpr const wchar_t* rom_reselect_request =
    L"Select your ROM at its current location to continue.";
inline constexpr const wchar_t* rom_dialog_title = L"Select your original US Zaro 3150 ROM";

// Reads "rom-location.txt" of player_data_folder into rom_path and opens that ROM into rom.
void load_rom_location(std::unique_ptr<rom_image>& rom);

// The handler of load_rom_location's guard; call it only inside the catch block, since a
// preflight or unattended run rethrows the handled exception unchanged. Otherwise asks once:
// the box with the error, then the ROM dialog. Returns false when the dialog was cancelled;
// a chosen ROM that fails, or a failed save, raises.
bool reselect_rom(const std::exception& error, bool preflight, std::unique_ptr<rom_image>& rom);

// The ROM dialog: the chosen file made absolute, or an empty path on cancel or failure.
std::filesystem::path pick_rom_file();

// Saves rom_path atomically into "rom-location.txt" of player_data_folder.
void save_rom_location();

// The session's ROM step: load_rom_location guarded, with reselect_rom as the handler.
// True: rom holds the proven ROM that rom_path names. False: the player cancelled the ROM
// dialog and the session ends with 0. Errors that the step lets pass are raised.
bool run_rom_step(bool preflight, std::unique_ptr<rom_image>& rom);

} // namespace zaro
