#pragma once

#include <windows.h>

#include <string_view>

namespace zaro {

inline constexpr const char* other_game_process_error =
    "Another Zaro game or installer is running. Close it first.";
inline constexpr const char* process_check_error = "Cannot check active game sessions.";

// A process other than this one whose image file name begins with "Zaro" in any ASCII
// letter case; a name shorter than four characters never matches.
bool is_other_game_process(std::wstring_view image_name, DWORD process_id, DWORD own_process_id);

// Looks at every process of the machine, run while the session lock is held: a game runtime
// or an installer holds no lock, so only this scan sees it.
void ensure_no_other_game_process();

} // namespace zaro
