#pragma once

#include "foundation/unique_handle.h"

#include <filesystem>

namespace zaro {

inline constexpr const wchar_t* session_mutex_name = L"Local\\Zaro3150-Native-Session";
inline constexpr const wchar_t* session_lock_file_name = L"session.lock";

inline constexpr const char* session_running_error =
    "Another Zaro session is running. Close it first.";
inline constexpr const char* save_folder_in_use_error =
    "Your save folder is in use. Close the other session first.";

// The single-session lock: the named mutex, shared by every edition within one logon
// session, and "session.lock" of the player-data folder held open without sharing.
// Neither half waits: a second session is refused at once.
struct session_lock {
    // On return both halves are held; when it raises nothing is left held or open.
    explicit session_lock(const std::filesystem::path& player_data_folder);
    session_lock(const session_lock&) = delete;
    session_lock& operator=(const session_lock&) = delete;
    // Closes the lock file, then releases and closes the mutex.
    ~session_lock();

    unique_kernel_handle mutex;
    unique_file lock_file;
    bool owns_mutex = false;
};

} // namespace zaro
