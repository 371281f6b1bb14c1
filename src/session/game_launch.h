#pragma once

#include "foundation/unique_handle.h"

#include <windows.h>

#include <string>

namespace zaro {

inline constexpr const wchar_t* game_runtime_name = L"ZaroWindowsRT64.exe";
inline constexpr const wchar_t* session_log_name = L"last-session.log";
inline constexpr const wchar_t* game_profile_folder_name = L"profile";

inline constexpr const char* session_log_error = "Cannot open the game session log.";
inline constexpr const char* game_start_error =
    "The game could not start. Reinstall this version and check Vulkan support.";

inline constexpr const wchar_t* game_exit_warning_caption = L"Zaro 3150";
inline constexpr const wchar_t* game_exit_warning_text =
    L"The game exited with an error. Your saves are retained. Details are in last-session.log "
    L"in your player-data folder.";

// The game's standard handles, both inheritable: output and error go to the session log,
// input comes from the null device.
struct session_log_handles {
    unique_file log;
    unique_file null_input;
};

// Truncates or creates "last-session.log" in player_data_folder and opens "NUL".
session_log_handles open_session_log();

// The runtime's path, rom_path and the profile folder, each quoted, then the word play.
std::wstring build_game_command_line();

// Starts the runtime of application_folder in the process environment, with the two log
// handles as the only handles it inherits; closes both whatever happens, waits without a
// time limit and returns the exit code (1 when it cannot be read).
DWORD run_game_process(session_log_handles handles, const std::wstring& command_line);

// A warning box after a non-zero exit, unless unattended.
void report_game_exit(DWORD exit_code);

} // namespace zaro
