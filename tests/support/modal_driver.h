#pragma once

#include "foundation/unique_handle.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace zaro::test {

// Runs a script on a second thread while this thread shows a modal window, as a player
// would answer it. Once the script has ended, it closes whatever this process still shows,
// so the modal call always returns, and counts those windows: a correct run leaves none.
// The script only records what it sees; gtest assertions belong on the test's thread.
class modal_driver {
public:
    explicit modal_driver(std::function<void()> script);
    modal_driver(const modal_driver&) = delete;
    modal_driver& operator=(const modal_driver&) = delete;
    ~modal_driver();

    // Call when the modal call has returned; then the script's observations may be read.
    // Returns the count of windows closed after the script; raises what the script raised.
    int finish();

private:
    void stop() noexcept;

    unique_kernel_handle finished_;
    std::atomic<int> leftovers_{0};
    std::exception_ptr script_error_;
    std::thread thread_;
};

} // namespace zaro::test
