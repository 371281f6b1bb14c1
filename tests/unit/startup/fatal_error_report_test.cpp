#include "startup/fatal_error_report.h"

#include "foundation/unique_handle.h"
#include "startup/process_state.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <stdexcept>
#include <string>

namespace zaro {
namespace {

// Reports in unattended mode into a pipe that stands in for standard error.
std::string report_unattended(const char* sentence, int& exit_code) {
    unique_file read_end;
    unique_file write_end;
    if (!CreatePipe(read_end.put(), write_end.put(), nullptr, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    const HANDLE previous_error = GetStdHandle(STD_ERROR_HANDLE);
    {
        const test::process_state_guard state;
        SetStdHandle(STD_ERROR_HANDLE, write_end.get());
        unattended = true;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // the report uninitialises once
        exit_code = report_fatal_error(std::runtime_error(sentence));
    }
    SetStdHandle(STD_ERROR_HANDLE, previous_error);
    write_end.reset();
    std::string written;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        written.append(buffer, got);
    }
    return written;
}

// Nothing in start-up raises a sentence that is not UTF-8 (the library renders paths
// in UTF-8), but other subsystems' errors can quote raw bytes; the report must still be
// made, and it shows each ill-formed sequence as U+FFFD.
TEST(fatal_error_report, writes_every_sentence_unattended_without_a_line_break) {
    const struct {
        const char* sentence;
        const char* written;
    } cases[] = {
        {"Zaro 3150 \xE2\x80\x94 a valid sentence.", "Zaro 3150 \xE2\x80\x94 a valid sentence."},
        {"Bad \xFF byte.", "Bad \xEF\xBF\xBD byte."},
        {"Cut \xC3", "Cut \xEF\xBF\xBD"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.written);
        int exit_code = 0;
        EXPECT_EQ(report_unattended(check.sentence, exit_code), check.written);
        EXPECT_EQ(exit_code, 65);
    }
}

} // namespace
} // namespace zaro
