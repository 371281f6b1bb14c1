#include "foundation/durable_writing.h"

#include "foundation/unique_handle.h"
#include "support/error_of.h"
#include "support/reserved_memory.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zaro {
namespace {

using test::error_of;
using test::read_file;
using test::temporary_folder;
using test::write_file;

// Handed to the move by the caller and expected back unchanged as the text of the user_error.
inline constexpr const char* failed_move_sentence = "Cannot save the test file.";

void write_new(const std::filesystem::path& file, std::string_view content) {
    write_new_file_durably(file, content.data(), content.size());
}

// Opens the file as another program would: reading and writing shared, deleting not.
unique_file hold_open(const std::filesystem::path& file) {
    unique_file handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
    EXPECT_TRUE(handle) << "cannot hold " << file;
    return handle;
}

TEST(durable_writing, new_file_gets_exactly_the_bytes) {
    const temporary_folder folder;
    // Eight bytes: "line", the line ending, a zero and 0xFF. They would show text translation or a
    // stop at the zero.
    const std::string content("line\r\n\0\xFF", 8);
    write_new(folder.path() / L"new.tmp", content);
    EXPECT_EQ(read_file(folder.path() / L"new.tmp"), content);

    // Null data is allowed when the size is 0, and the file must still be created.
    write_new_file_durably(folder.path() / L"empty.tmp", nullptr, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / L"empty.tmp"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / L"empty.tmp"), 0u);
}

TEST(durable_writing, temporary_names_hold_the_process_id_and_the_tick_count) {
    const ULONGLONG before = GetTickCount64();
    const std::wstring name = temporary_file_name(L"rom-location-", L".tmp");
    const ULONGLONG after = GetTickCount64();
    const std::wstring start = L"rom-location-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    ASSERT_TRUE(name.starts_with(start) && name.ends_with(L".tmp")) << testing::PrintToString(name);
    const std::wstring ticks = name.substr(start.size(), name.size() - start.size() - 4);
    ASSERT_FALSE(ticks.empty());
    ASSERT_EQ(ticks.find_first_not_of(L"0123456789"), std::wstring::npos);
    EXPECT_EQ(ticks, std::to_wstring(std::stoull(ticks))) << "leading zeros";
    EXPECT_GE(std::stoull(ticks), before);
    EXPECT_LE(std::stoull(ticks), after);
}

// A content beyond the system's 32-bit count is refused before anything is written (the
// range is address space only), and the file the call created goes again.
TEST(durable_writing, unfinished_file_is_removed) {
    const temporary_folder folder;
    const test::reserved_memory content((std::uint64_t{1} << 32) + 3, "abc");
    EXPECT_EQ(test::error_of([&] {
                  write_new_file_durably(folder.path() / L"big.tmp", content.data(),
                                         content.size());
              }),
              cannot_finish_writing_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(durable_writing, existing_name_is_never_opened_or_truncated) {
    const temporary_folder folder;
    const std::filesystem::path file = folder.path() / L"rom-location-7.tmp";
    write_file(file, "older content");
    EXPECT_EQ(error_of([&] { write_new(file, "new"); }), cannot_create_new_file_error);
    EXPECT_EQ(read_file(file), "older content");
}

TEST(durable_writing, move_replaces_the_whole_target_or_creates_it) {
    const temporary_folder folder;
    const std::filesystem::path target = folder.path() / L"settings.json";
    // Longer than its replacement on purpose: writing "short" in place would leave the old tail
    // behind.
    write_file(target, "a longer previous content");
    write_new(folder.path() / L"first.tmp", "short");
    move_over_target_or_remove(folder.path() / L"first.tmp", target, failed_move_sentence);
    EXPECT_EQ(read_file(target), "short");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / L"first.tmp"));

    const std::filesystem::path absent = folder.path() / L"absent.json";
    write_new_file_durably(folder.path() / L"second.tmp", nullptr, 0);
    move_over_target_or_remove(folder.path() / L"second.tmp", absent, failed_move_sentence);
    EXPECT_EQ(read_file(absent), "");
}

TEST(durable_writing, failed_move_keeps_the_target_and_removes_the_temporary_file) {
    const temporary_folder folder;
    const std::filesystem::path target = folder.path() / L"settings.json";
    const std::filesystem::path temporary = folder.path() / L"settings-1.tmp";
    write_file(target, "previous");
    write_new(temporary, "next");
    {
        const unique_file held = hold_open(target);
        EXPECT_EQ(
            error_of([&] { move_over_target_or_remove(temporary, target, failed_move_sentence); }),
            failed_move_sentence);
    }
    EXPECT_EQ(read_file(target), "previous");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(durable_writing, temporary_file_that_cannot_be_removed_raises_the_file_system_error) {
    const temporary_folder folder;
    const std::filesystem::path target = folder.path() / L"settings.json";
    const std::filesystem::path temporary = folder.path() / L"settings-1.tmp";
    write_file(target, "previous");
    write_new(temporary, "next");
    {
        // Held without delete sharing, the temporary file can neither move nor go.
        const unique_file held = hold_open(temporary);
        // The move fails first and then so does the removal. The removal's error is the one that
        // comes out, not the sentence passed in.
        EXPECT_THROW(move_over_target_or_remove(temporary, target, failed_move_sentence),
                     std::filesystem::filesystem_error);
    }
    // Both files keep their content, so neither the old nor the new data is lost.
    EXPECT_EQ(read_file(target), "previous");
    EXPECT_EQ(read_file(temporary), "next");
}

} // namespace
} // namespace zaro
