#include "session/session_lock.h"

#include "support/error_of.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zaro::test {
namespace {

std::filesystem::path holder_program() {
    return build_folder() / L"tests" / L"doubles" / L"session_lock_holder.exe";
}

// Another process that holds the lock ("hold") or only "session.lock" ("file") until it is
// ended; null when it was refused.
std::unique_ptr<running_process> start_holder(const wchar_t* mode,
                                              const std::filesystem::path& folder) {
    static unsigned counter = 0;
    const std::wstring ready_name = L"zaro-test-lock-ready-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(counter++);
    const unique_kernel_handle ready(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
    auto holder = std::make_unique<running_process>(
        holder_program(), process_options{.arguments = {mode, folder.native(), ready_name}});
    const HANDLE events[] = {ready.get(), holder->handle()};
    if (WaitForMultipleObjects(2, events, FALSE, 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the holder did not take the lock: " << holder->wait().standard_error;
        return nullptr;
    }
    return holder;
}

// Another process that takes the lock and releases it again.
process_result try_lock_elsewhere(const std::filesystem::path& folder) {
    return run_process(holder_program(), {.arguments = {L"try", folder.native(), L"unused"}});
}

class session_lock_test : public testing::Test {
protected:
    // Keeps the mutex object alive for the whole test, so that the next session sees what
    // the previous one left of it: owned, released or abandoned.
    const unique_kernel_handle observer{CreateMutexW(nullptr, FALSE, session_mutex_name)};
    temporary_folder first{L"lock-a"};
    temporary_folder second{L"lock-b"};
};

TEST_F(session_lock_test, a_second_session_is_refused_while_the_first_holds_the_lock) {
    {
        const session_lock lock(first.path());
        EXPECT_TRUE(lock.owns_mutex);
        // The same player data, and other player data through the mutex alone.
        for (const auto* folder : {&first, &second}) {
            const process_result other = try_lock_elsewhere(folder->path());
            EXPECT_EQ(other.exit_code, 1u);
            EXPECT_EQ(other.standard_error, session_running_error);
        }
    }
    EXPECT_EQ(try_lock_elsewhere(first.path()).exit_code, 0u) << "the lock was not released";

    auto holder = start_holder(L"hold", second.path());
    ASSERT_TRUE(holder);
    EXPECT_EQ(error_of([&] { const session_lock lock(first.path()); }), session_running_error);
}

TEST_F(session_lock_test, the_lock_of_an_ended_session_is_taken) {
    auto holder = start_holder(L"hold", first.path());
    ASSERT_TRUE(holder);
    holder.reset(); // ends it without a release: the mutex is abandoned
    const session_lock lock(first.path());
    EXPECT_TRUE(lock.owns_mutex);
    EXPECT_TRUE(lock.lock_file);
}

TEST_F(session_lock_test, a_lock_file_held_elsewhere_is_refused_and_the_mutex_released_again) {
    auto holder = start_holder(L"file", first.path());
    ASSERT_TRUE(holder);
    EXPECT_EQ(error_of([&] { const session_lock lock(first.path()); }), save_folder_in_use_error);
    EXPECT_EQ(try_lock_elsewhere(second.path()).exit_code, 0u) << "the mutex is still owned";
}

TEST_F(session_lock_test, the_lock_file_is_created_empty_or_kept_as_it_is) {
    const std::filesystem::path kept = second.path() / L"session.lock";
    write_file(kept, "left by someone");
    for (const auto* folder : {&first, &second}) {
        const session_lock lock(folder->path());
    }
    EXPECT_EQ(read_file(first.path() / L"session.lock"), "");
    EXPECT_EQ(read_file(kept), "left by someone");
}

} // namespace
} // namespace zaro::test
