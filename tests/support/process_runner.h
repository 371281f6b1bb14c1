#pragma once

#include "foundation/unique_handle.h"

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zaro::test {

struct process_options {
    std::vector<std::wstring> arguments; // quoted by the runner
    std::optional<std::filesystem::path> current_folder;
    std::map<std::wstring, std::optional<std::wstring>> environment; // nullopt removes
    bool capture_output = true;          // false: no standard handles at all
    bool standard_error_missing = false; // start without a standard error handle
};

struct process_result {
    DWORD exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

// A started process whose output is collected on reader threads; wait() ends the run.
class running_process {
public:
    running_process(const std::filesystem::path& executable, const process_options& options);
    running_process(const running_process&) = delete;
    running_process& operator=(const running_process&) = delete;
    ~running_process();

    DWORD id() const { return process_id_; }
    HANDLE handle() const { return process_.get(); }
    bool has_exited() const;
    // Waits up to timeout_ms (then terminates the process and fails the test).
    process_result wait(DWORD timeout_ms = 120000);

private:
    struct impl;
    impl* impl_;
    unique_kernel_handle process_;
    DWORD process_id_ = 0;
};

// Starts, waits and collects: the common case.
process_result run_process(const std::filesystem::path& executable,
                           const process_options& options = {}, DWORD timeout_ms = 120000);

// The command line the runner builds: the executable and each argument, quoted.
std::wstring build_command_line(const std::filesystem::path& executable,
                                const std::vector<std::wstring>& arguments);

} // namespace zaro::test
