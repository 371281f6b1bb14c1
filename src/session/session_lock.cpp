#include "session/session_lock.h"

#include "foundation/user_error.h"

namespace zaro {

session_lock::session_lock(const std::filesystem::path& player_data_folder)
    : mutex(CreateMutexW(nullptr, FALSE, session_mutex_name)) {
    if (!mutex) {
        throw user_error(session_running_error);
    }
    // An abandoned mutex means its previous owner ended without releasing it: ours now.
    const DWORD wait = WaitForSingleObject(mutex.get(), 0);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        throw user_error(session_running_error);
    }
    owns_mutex = true;
    const std::filesystem::path file = player_data_folder / session_lock_file_name;
    lock_file.reset(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock_file) {
        // The destructor does not run for a constructor that raises.
        ReleaseMutex(mutex.get());
        throw user_error(save_folder_in_use_error);
    }
}

session_lock::~session_lock() {
    lock_file.reset();
    if (owns_mutex) {
        ReleaseMutex(mutex.get());
    }
}

} // namespace zaro
