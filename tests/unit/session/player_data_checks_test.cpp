#include "session/player_data_checks.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/path_rules.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/process_state_guard.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zaro::test {
namespace {

TEST(input_config_header, rule_over_the_first_line_with_a_token) {
    struct row {
        // A view with its own length, since one row ends in a NUL byte: 12 characters of text and
        // the NUL make 13, where a plain literal would end before it.
        std::string_view content;
        bool valid;
    };
    // The first line with a token must consist of exactly zaro-input and 1, compared literally, so
    // 01 and upper case fail. A # cuts off the rest of the line even inside a word: "zaro-input
    // 1#" keeps both tokens, "zaro-input# 1" keeps just one. Blank and comment lines before it are
    // skipped, and lines after it are not judged.
    const row rows[] = {
        {"zaro-input 1\n", true},
        {"zaro-input 1", true},
        {"zaro-input 1\r\n", true},
        {" \t zaro-input\t1 \v\f\n", true},
        {"\n  \n# comment\n\t#\nzaro-input 1\n", true},
        {"zaro-input 1 # comment", true},
        {"zaro-input 1\nanything at all here\n", true},
        {"zaro-input 1#", true},
        {"", false},
        {"\n\n", false},
        {"# only\n  # comments\n", false},
        {"zaro-input\n1\n", false},
        {"zaro-input 1 2\n", false},
        {"zaro-input 01\n", false},
        {"ZARO-INPUT 1\n", false},
        {"1 zaro-input\n", false},
        {"zaro-input# 1\n", false},
        {"\xEF\xBB\xBFzaro-input 1\n", false},
        {"zaro-input\n", false},
        {"zaro-input 1\xA0\n", false}, // only ASCII blanks separate tokens
        {std::string_view("zaro-input 1\0", 13), false},
        {"garbage\nzaro-input 1\n", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(r.content)));
        EXPECT_EQ(is_valid_input_config_header(r.content), r.valid);
    }
}

class player_data_checks : public testing::Test {
protected:
    void SetUp() override { player_data_folder = folder_.path(); }

    std::filesystem::path pak() const { return folder_.path() / L"controller.mpk"; }
    std::filesystem::path input() const { return folder_.path() / L"input.cfg"; }

    const process_state_guard state_;
    temporary_folder folder_{L"player-data"};
};

TEST_F(player_data_checks, controller_pak_must_hold_exactly_its_size) {
    struct row {
        std::size_t size;
        const char* error;
    };
    const row rows[] = {
        {0, controller_pak_size_error},
        {32767, controller_pak_size_error},
        {32768, nullptr},
        {32769, invalid_file_size_error},
    };
    write_file(input(), "zaro-input 1\n");
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        const std::string content(r.size, '\x5A');
        write_file(pak(), content);
        EXPECT_EQ(error_of(check_player_data), r.error ? r.error : "");
        EXPECT_EQ(read_file(pak()), content);
    }
}

TEST_F(player_data_checks, input_config_is_read_up_to_one_mebibyte) {
    write_file(pak(), std::string(32768, '\0'));
    std::string content = "zaro-input 1\n";
    content.resize(input_config_max_bytes, '#');
    write_file(input(), content);
    EXPECT_EQ(error_of(check_player_data), "");

    content.push_back('#');
    write_file(input(), content);
    EXPECT_EQ(error_of(check_player_data), invalid_file_size_error);
    EXPECT_EQ(read_file(input()), content);
}

TEST_F(player_data_checks, invalid_files_are_reported_before_missing_ones_and_kept) {
    write_file(input(), "zaro-input 2\n");
    EXPECT_EQ(error_of(check_player_data), input_config_unsupported_error);
    EXPECT_EQ(read_file(input()), "zaro-input 2\n");
    EXPECT_FALSE(std::filesystem::exists(pak()));

    std::filesystem::remove(input());
    EXPECT_EQ(error_of(check_player_data), player_data_missing_error);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));

    write_file(pak(), std::string(32768, '\0'));
    EXPECT_EQ(error_of(check_player_data), player_data_missing_error);
}

TEST_F(player_data_checks, a_folder_counts_as_present_but_cannot_be_read) {
    std::filesystem::create_directory(pak());
    std::filesystem::create_directory(input());
    EXPECT_NO_THROW(check_player_data_present());
    EXPECT_EQ(error_of(check_player_data), required_file_unreadable_error);

    std::filesystem::remove(pak());
    write_file(pak(), std::string(32768, '\0'));
    EXPECT_EQ(error_of(check_player_data), required_file_unreadable_error);
}

TEST_F(player_data_checks, folder_rule_runs_first) {
    player_data_folder = L"player-data";
    EXPECT_EQ(error_of(check_player_data), absolute_folder_required_error);
}

} // namespace
} // namespace zaro::test
