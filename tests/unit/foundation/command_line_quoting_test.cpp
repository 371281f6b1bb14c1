/*
 * Checks quote_command_line_argument in two ways: against a table of exact quoted forms, and by
 * letting CommandLineToArgvW split the result and comparing the words with the originals. The
 * round trip runs over the table and then over generated arguments, so it covers mixes of
 * backslashes and quotes that the table does not list.
 */
#include "foundation/command_line_quoting.h"

#include "foundation/unique_handle.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <random>
#include <string>
#include <vector>

namespace zaro {
namespace {

struct quoting_case {
    std::wstring argument;
    std::wstring quoted;
};

// Backslashes are doubled only before a quote or at the end. Two before an inner quote become
// five, 2 * 2 for themselves and one for the quote; one at the end becomes two, so that the
// closing quote still closes. Elsewhere, as in \\server\share, they stay as they are.
const quoting_case quoting_cases[] = {
    {L"", L"\"\""},
    {L"abc", L"\"abc\""},
    {L"a b", L"\"a b\""},
    {L"a\"b", L"\"a\\\"b\""},
    {L"a\\b", L"\"a\\b\""},
    {L"a\\\"b", L"\"a\\\\\\\"b\""},
    {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
    {L"C:\\Games\\Zaro\\", L"\"C:\\Games\\Zaro\\\\\""},
    {L"C:\\Games\\Zaro\\\\", L"\"C:\\Games\\Zaro\\\\\\\\\""},
    {L"\\\\server\\share", L"\"\\\\server\\share\""},
};

// What the started program sees: the system's splitting of "program" plus the quoted words.
std::vector<std::wstring> split_after_program(const std::vector<std::wstring>& arguments) {
    // The system splits the first word by different rules, without backslash escapes, so a plain
    // word takes that place and the arguments start at index 1.
    std::wstring line = L"program";
    for (const std::wstring& argument : arguments) {
        line += L' ';
        line += quote_command_line_argument(argument);
    }
    int count = 0;
    // The pointer array and its strings share one allocation, so memory must live until the words
    // are copied into the result.
    const unique_local_memory memory(CommandLineToArgvW(line.c_str(), &count));
    const auto* words = static_cast<wchar_t**>(memory.get());
    if (words == nullptr) {
        ADD_FAILURE() << "CommandLineToArgvW failed";
        return {};
    }
    return std::vector<std::wstring>(words + 1, words + count);
}

TEST(command_line_quoting, quotes_every_argument_and_escapes_only_before_quotes) {
    for (const quoting_case& row : quoting_cases) {
        SCOPED_TRACE(testing::PrintToString(row.argument));
        EXPECT_EQ(quote_command_line_argument(row.argument), row.quoted);
    }
}

TEST(command_line_quoting, system_splitting_gives_each_table_argument_back) {
    std::vector<std::wstring> all;
    for (const quoting_case& row : quoting_cases) {
        SCOPED_TRACE(testing::PrintToString(row.argument));
        EXPECT_EQ(split_after_program({row.argument}), std::vector<std::wstring>{row.argument});
        all.push_back(row.argument);
    }
    // All arguments on one line show that none runs into its neighbour, the empty one included.
    EXPECT_EQ(split_after_program(all), all);
}

TEST(command_line_quoting, system_splitting_gives_generated_arguments_back) {
    // Runs of backslashes next to quotes and at the ends are what breaks a wrong rule.
    const std::wstring pieces[] = {L"\\", L"\\\\",   L"\"",         L" ", L"\t",
                                   L"a",  L"\u00C4", L"\U0001F600", L"%", L"^"};
    // The fixed seed repeats the same arguments on each run, so a reported line number can be
    // reproduced.
    std::mt19937 random(3150);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(0, 10);
    std::uniform_int_distribution<int> count(1, 3);
    for (int line = 0; line < 3000; ++line) {
        std::vector<std::wstring> arguments(static_cast<std::size_t>(count(random)));
        for (std::wstring& argument : arguments) {
            // The length is drawn once per argument; 0 leaves an empty argument, which must
            // survive as well.
            for (int n = length(random); n > 0; --n) {
                argument += pieces[piece(random)];
            }
        }
        const std::vector<std::wstring> split = split_after_program(arguments);
        if (split != arguments) {
            ADD_FAILURE() << "line " << line << ": " << testing::PrintToString(arguments)
                          << " came back as " << testing::PrintToString(split);
            // Stops at the first mismatch, since one wrong rule could otherwise report thousands
            // of lines.
            return;
        }
    }
}

} // namespace
} // namespace zaro
