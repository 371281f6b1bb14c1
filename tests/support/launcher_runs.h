#pragma once

#include "support/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the end-to-end tests of the launchers share: the tables the builds check, small
// installations, and the verdicts of a run.
namespace zaro::test {

inline constexpr DWORD fatal_error_exit_code = 65;

// The relative paths of an edition's installed-files table, in table order, read from
// the table the build generated.
std::vector<std::wstring> listed_files(std::string_view edition);

// An installation of nothing but the edition's launcher and a player-data-location.txt
// naming player_data. Enough for a check that ends at its first missing file.
void copy_launcher_only(std::string_view edition, const std::filesystem::path& folder,
                        const std::filesystem::path& player_data);

// Copies one file of the edition's sample installation into an installation folder.
void copy_sample_file(std::string_view edition, std::wstring_view relative_path,
                      const std::filesystem::path& installation);

// Flips one bit of the byte in the middle of the file.
void change_one_byte(const std::filesystem::path& file);

// The run ended with 0 and wrote nothing.
testing::AssertionResult passed(const process_result& result);
// The run ended with 65, and standard error holds exactly the sentence (no line break).
testing::AssertionResult refused_with(const process_result& result, std::string_view sentence);
// refused_with the sentence, or passed when it is null: for tables of cases.
testing::AssertionResult ended_with(const process_result& result, const char* sentence);

} // namespace zaro::test
