#include "support/modal_driver.h"

#include "support/gui_driver.h"

#include <stdexcept>
#include <utility>

namespace zaro::test {

modal_driver::modal_driver(std::function<void()> script)
    : finished_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!finished_) {
        throw std::runtime_error("CreateEventW failed");
    }
    thread_ = std::thread([this, script = std::move(script)] {
        try {
            script();
        } catch (...) {
            script_error_ = std::current_exception();
        }
        const DWORD this_process = GetCurrentProcessId();
        do {
            for (const HWND window : gui::top_level_windows(this_process)) {
                ++leftovers_;
                gui::close(window);
            }
        } while (WaitForSingleObject(finished_.get(), 100) == WAIT_TIMEOUT);
    });
}

modal_driver::~modal_driver() {
    stop();
}

void modal_driver::stop() noexcept {
    SetEvent(finished_.get());
    if (thread_.joinable()) {
        thread_.join();
    }
}

int modal_driver::finish() {
    stop();
    if (script_error_) {
        std::rethrow_exception(std::exchange(script_error_, nullptr));
    }
    return leftovers_;
}

} // namespace zaro::test
