#include "support/process_runner.h"

#include "foundation/command_line_quoting.h"
#include "foundation/environment_variables.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace zaro::test {
namespace {

// Reads a pipe to its end on its own thread so a chatty child never blocks.
struct pipe_reader {
    unique_file read_end;
    std::string text;
    std::thread thread;

    void start() {
        // The thread keeps this pointer, so the reader must stay at one address while it runs.
        thread = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            // ReadFile fails once the last write handle of the pipe is closed, which is the normal
            // end of the loop.
            while (ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
                text.append(buffer, got);
            }
        });
    }
    void finish() {
        // The thread was never started when output is not captured, and is already joined when the
        // destructor follows wait.
        if (thread.joinable()) {
            thread.join();
        }
    }
};

std::wstring environment_block(const std::map<std::wstring, std::optional<std::wstring>>& changes) {
    const std::vector<std::pair<std::wstring, std::wstring>> inherited = environment_variables();
    std::map<std::wstring, std::wstring, std::less<>> variables(inherited.begin(), inherited.end());
    for (const auto& [name, value] : changes) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::wstring result;
    for (const auto& [name, value] : variables) {
        result += name + L"=" + value;
        result.push_back(L'\0');
    }
    result.push_back(L'\0');
    return result;
}

} // namespace

// Lives on the heap, so the addresses used by the reader threads do not depend on where the
// running_process object is.
struct running_process::impl {
    pipe_reader output;
    pipe_reader error;
};

std::wstring build_command_line(const std::filesystem::path& executable,
                                const std::vector<std::wstring>& arguments) {
    std::wstring line = quote_command_line_argument(executable.native());
    for (const std::wstring& argument : arguments) {
        line += L" " + quote_command_line_argument(argument);
    }
    return line;
}

running_process::running_process(const std::filesystem::path& executable,
                                 const process_options& options)
    : impl_(new impl) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    unique_file output_write;
    unique_file error_write;
    unique_file input_read;
    if (options.capture_output) {
        if (!CreatePipe(impl_->output.read_end.put(), output_write.put(), &inheritable, 0) ||
            !CreatePipe(impl_->error.read_end.put(), error_write.put(), &inheritable, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(impl_->output.read_end.get(), HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(impl_->error.read_end.get(), HANDLE_FLAG_INHERIT, 0);
        input_read.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inheritable, OPEN_EXISTING, 0, nullptr));
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input_read.get();
        startup.hStdOutput = output_write.get();
        startup.hStdError = options.standard_error_missing ? nullptr : error_write.get();
    }
    std::wstring command_line = build_command_line(executable, options.arguments);
    std::wstring environment;
    if (!options.environment.empty()) {
        environment = environment_block(options.environment);
    }
    PROCESS_INFORMATION information{};
    const std::wstring folder =
        options.current_folder ? options.current_folder->native() : std::wstring();
    if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr,
                        options.capture_output, CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &information)) {
        const DWORD error = GetLastError();
        delete impl_;
        throw std::runtime_error("CreateProcessW failed for a test program, error " +
                                 std::to_string(error));
    }
    CloseHandle(information.hThread);
    process_.reset(information.hProcess);
    process_id_ = information.dwProcessId;
    if (options.capture_output) {
        impl_->output.start();
        impl_->error.start();
    }
}

running_process::~running_process() {
    // A child still running is ended before the joins below, which would otherwise wait for it to
    // close its pipes.
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 255);
        WaitForSingleObject(process_.get(), 10000);
    }
    impl_->output.finish();
    impl_->error.finish();
    delete impl_;
}

bool running_process::has_exited() const {
    return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
}

process_result running_process::wait(DWORD timeout_ms) {
    process_result result;
    // A timeout marks the test as failed but still returns a result, with whatever the program
    // wrote until then.
    if (WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 255);
        WaitForSingleObject(process_.get(), 10000);
        ADD_FAILURE() << "a started program did not end in time and was terminated";
    }
    GetExitCodeProcess(process_.get(), &result.exit_code);
    // The threads append to the texts, so they are joined before the texts are read. A grandchild
    // that inherited a write end keeps this waiting after the child has ended.
    impl_->output.finish();
    impl_->error.finish();
    result.standard_output = impl_->output.text;
    result.standard_error = impl_->error.text;
    return result;
}

process_result run_process(const std::filesystem::path& executable, const process_options& options,
                           DWORD timeout_ms) {
    running_process process(executable, options);
    return process.wait(timeout_ms);
}

} // namespace zaro::test
