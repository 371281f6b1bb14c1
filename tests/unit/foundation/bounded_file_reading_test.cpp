#include "foundation/bounded_file_reading.h"

#include "support/error_of.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zaro {
namespace {

using test::error_of;
using test::temporary_folder;
using test::write_file;

TEST(bounded_file_reading, reads_every_byte_as_it_is) {
    const temporary_folder folder;
    // The literal is split so that the hex escape \xBF does not swallow the following "a". The
    // length of 10 is 3 + 7 bytes and keeps the embedded zero, where a plain literal would end.
    const std::string content("\xEF\xBB\xBF"
                              "a\r\nb\0\xFF\n",
                              10);
    write_file(folder.path() / L"file.txt", content);
    const std::vector<std::uint8_t> bytes =
        read_file_bytes_limited(folder.path() / L"file.txt", 1024);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST(bounded_file_reading, limit_is_inclusive) {
    const temporary_folder folder;
    write_file(folder.path() / L"empty", "");
    write_file(folder.path() / L"five", "12345");
    EXPECT_TRUE(read_file_bytes_limited(folder.path() / L"empty", 0).empty());
    EXPECT_EQ(read_file_bytes_limited(folder.path() / L"five", 5).size(), 5u);
    EXPECT_EQ(error_of([&] { read_file_bytes_limited(folder.path() / L"five", 4); }),
              invalid_file_size_error);
    EXPECT_EQ(error_of([&] { read_file_bytes_limited(folder.path() / L"five", 0); }),
              invalid_file_size_error);
}

TEST(bounded_file_reading, missing_file_and_folder_are_unreadable) {
    const temporary_folder folder;
    EXPECT_EQ(error_of([&] { read_file_bytes_limited(folder.path() / L"missing.txt", 1024); }),
              required_file_unreadable_error);
    EXPECT_EQ(
        error_of([&] { read_file_bytes_limited(folder.path() / L"missing" / L"file.txt", 1024); }),
        required_file_unreadable_error);
    EXPECT_EQ(error_of([&] { read_file_bytes_limited(folder.path(), 1024); }),
              required_file_unreadable_error);
}

// A Linux sysfs file reports a size of 4096 bytes but yields only its short content: the
// same situation as a file that shrank between the sizing and the read.
TEST(bounded_file_reading, fewer_bytes_than_the_size_is_an_incomplete_read) {
    const std::filesystem::path file = L"Z:\\sys\\devices\\system\\cpu\\online";
    std::error_code error;
    if (std::filesystem::file_size(file, error) != 4096 || error) {
        GTEST_SKIP() << "no sysfs file with a size larger than its content here";
    }
    EXPECT_EQ(error_of([&] { read_file_bytes_limited(file, 4096); }),
              required_file_incomplete_error);
}

} // namespace
} // namespace zaro
