#include "startup/launch_options.h"

#include "foundation/path_rules.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zaro {
namespace {

// What the process entry has set before the options are read.
const std::filesystem::path executable_folder = L"T:\\installation";

void reset_process_state() {
    app_instance = nullptr;
    // Not empty, so that a test can tell a folder left alone from one set by --directory.
    application_folder = executable_folder;
    player_data_folder.clear();
    rom_path.clear();
    edition_choice = edition_not_chosen;
    unattended = false;
}

// Each case starts from the state above; the guard leaves the process-wide values as the
// program started with them for the tests that follow.
class launch_options_parsing : public testing::Test {
protected:
    const test::process_state_guard state_;
};

// Holds the error and the options together, because a refused command line still leaves the
// options it read before the error.
struct parse_outcome {
    std::string error; // empty: no error
    launch_options options;
};

parse_outcome parse(const std::vector<std::wstring>& elements) {
    std::vector<const wchar_t*> argv;
    for (const std::wstring& element : elements) {
        argv.push_back(element.c_str());
    }
    parse_outcome outcome;
    outcome.error = test::error_of(
        [&] { parse_launch_options(static_cast<int>(argv.size()), argv.data(), outcome.options); });
    return outcome;
}

// The defaults describe a command line that changes nothing, so a row names only what differs.
// Designated initialisers must follow the order of these fields; a new field needs its place in
// the rows as well.
struct launch_case {
    const char* name;
    std::vector<std::wstring> arguments; // after the program
    const char* error = "";
    bool unattended = false;
    std::int32_t edition = edition_not_chosen;
    bool preflight = false;
    bool verify_application = false;
    bool verify_rollback_helper = false;
    // Without a value the row expects data_dir_given to be false and player_data_folder to stay
    // empty.
    std::optional<std::filesystem::path> data_dir; // set: data_dir_given and this folder
    std::filesystem::path application = executable_folder;
};

TEST_F(launch_options_parsing, command_lines_and_the_state_they_leave) {
    const std::filesystem::path here = std::filesystem::current_path();
    const launch_case cases[] = {
        {.name = "no options", .arguments = {}},
        {.name = "install", .arguments = {L"--install"}, .unattended = true},
        {.name = "preflight", .arguments = {L"--preflight"}, .unattended = true, .preflight = true},
        {.name = "no-shortcut", .arguments = {L"--no-shortcut"}},
        {.name = "verify application",
         .arguments = {L"--verify-application"},
         .unattended = true,
         .verify_application = true},
        {.name = "verify rollback helper",
         .arguments = {L"--verify-rollback-helper"},
         .unattended = true,
         .verify_rollback_helper = true},
        {.name = "preflight and both checks",
         .arguments = {L"--verify-rollback-helper", L"--preflight", L"--verify-application"},
         .unattended = true,
         .preflight = true,
         .verify_application = true,
         .verify_rollback_helper = true},
        {.name = "flags repeat",
         .arguments = {L"--install", L"--no-shortcut", L"--install", L"--no-shortcut"},
         .unattended = true},
        {.name = "edition original",
         .arguments = {L"--edition", L"original"},
         .edition = edition_original},
        {.name = "edition remaster",
         .arguments = {L"--edition", L"remaster"},
         .edition = edition_remastered},
        {.name = "last edition wins",
         .arguments = {L"--edition", L"remaster", L"--install", L"--edition", L"original"},
         .unattended = true,
         .edition = edition_original},
        {.name = "edition in capitals",
         .arguments = {L"--edition", L"Remaster"},
         .error = choose_edition_error},
        {.name = "edition remastered",
         .arguments = {L"--edition", L"remastered"},
         .error = choose_edition_error},
        {.name = "bad edition before a good one",
         .arguments = {L"--edition", L"both", L"--edition", L"original"},
         .error = choose_edition_error},
        {.name = "bad edition after other options keeps what they set",
         .arguments = {L"--edition", L"original", L"--install", L"--edition", L""},
         .error = choose_edition_error,
         .unattended = true,
         .edition = edition_original},
        {.name = "edition as the last element",
         .arguments = {L"--install", L"--edition"},
         .error = unknown_launch_option_error,
         .unattended = true},
        {.name = "edition takes an option name as its value",
         .arguments = {L"--edition", L"--install"},
         .error = choose_edition_error},
        {.name = "data-dir made absolute and normal",
         .arguments = {L"--data-dir", L"T:\\Player\\.\\Saves\\..\\Data"},
         .data_dir = L"T:\\Player\\Data"},
        {.name = "data-dir relative, last one wins",
         .arguments = {L"--data-dir", L"T:\\first", L"--data-dir", L"saves\\zaro\\..\\data"},
         .data_dir = here / L"saves\\data"},
        {.name = "data-dir takes an option name as its value",
         .arguments = {L"--data-dir", L"--install"},
         .data_dir = here / L"--install"},
        {.name = "data-dir as the last element",
         .arguments = {L"--data-dir"},
         .error = unknown_launch_option_error},
        {.name = "directory replaces the executable folder",
         .arguments = {L"--directory", L"app\\bin\\..", L"--directory", L"T:\\Games\\.\\Zaro"},
         .application = L"T:\\Games\\Zaro"},
        {.name = "directory relative",
         .arguments = {L"--directory", L"app\\bin\\.."},
         .application = here / L"app\\"},
        {.name = "directory on a network share keeps its root",
         .arguments = {L"--directory", L"\\\\server\\share\\zaro\\.\\bin\\.."},
         .application = L"\\\\server\\share\\zaro\\"},
        {.name = "directory on a network share written with slashes",
         .arguments = {L"--directory", L"//server/share/zaro"},
         .application = L"\\\\server\\share\\zaro"},
        {.name = "directory of extended length",
         .arguments = {L"--directory", L"\\\\?\\C:\\zaro"},
         .application = L"\\\\?\\C:\\zaro"},
        {.name = "data-dir on a network share keeps its root",
         .arguments = {L"--data-dir", L"\\\\server\\share\\saves"},
         .data_dir = L"\\\\server\\share\\saves"},
        {.name = "rom accepted without effect",
         .arguments = {L"--rom", L"T:\\roms\\zaro3150.z64", L"--rom", L"relative.v64"}},
        {.name = "rom as the last element",
         .arguments = {L"--rom"},
         .error = unknown_launch_option_error},
        {.name = "unknown option before install",
         .arguments = {L"--bogus", L"--install"},
         .error = unknown_launch_option_error},
        {.name = "unknown option after install",
         .arguments = {L"--install", L"--bogus"},
         .error = unknown_launch_option_error,
         .unattended = true},
    };
    for (const launch_case& row : cases) {
        SCOPED_TRACE(row.name);
        reset_process_state();
        std::vector<std::wstring> elements{L"launcher-original-native.exe"};
        elements.insert(elements.end(), row.arguments.begin(), row.arguments.end());
        const parse_outcome outcome = parse(elements);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(unattended, row.unattended);
        EXPECT_EQ(edition_choice, row.edition);
        EXPECT_EQ(outcome.options.preflight, row.preflight);
        EXPECT_EQ(outcome.options.verify_application, row.verify_application);
        EXPECT_EQ(outcome.options.verify_rollback_helper, row.verify_rollback_helper);
        EXPECT_EQ(outcome.options.data_dir_given, row.data_dir.has_value());
        // As text: the library's comparison does not know network roots either.
        EXPECT_EQ(player_data_folder.native(),
                  row.data_dir.value_or(std::filesystem::path()).native());
        EXPECT_EQ(application_folder.native(), row.application.native());
        EXPECT_TRUE(rom_path.empty());
    }
}

TEST_F(launch_options_parsing, only_exact_option_names_are_accepted) {
    // Names must match in full and in case, without abbreviation or surrounding space. A value
    // joined with "=" is no match either, since values come as an element of their own. An empty
    // element counts as an unknown option and is not skipped.
    const std::wstring near_misses[] = {
        L"",         L"--INSTALL",  L"--Install", L"-install",           L"install",
        L"/install", L"--install ", L"--instal",  L"--edition=original", L"--data-dir=T:\\x",
        L"--help",   L"-",          L"--",
    };
    for (const std::wstring& element : near_misses) {
        // Prints the element in quotes, which makes the empty one and the one with a trailing
        // space visible in a failure message.
        SCOPED_TRACE(testing::PrintToString(element));
        reset_process_state();
        const parse_outcome outcome = parse({L"launcher.exe", element});
        EXPECT_EQ(outcome.error, unknown_launch_option_error);
        // Several elements are close to --install, which would have set this to true.
        EXPECT_FALSE(unattended);
    }
}

TEST_F(launch_options_parsing, program_element_is_never_read) {
    reset_process_state();
    // Read as an option, a lone "--edition" would fail for want of a value.
    EXPECT_EQ(parse({L"--edition"}).error, "");
    // "--bogus" sits in the program's place and is passed over, while the edition after it takes
    // effect.
    EXPECT_EQ(parse({L"--bogus", L"--edition", L"remaster"}).error, "");
    EXPECT_EQ(edition_choice, edition_remastered);
    // With no elements at all the count is 0, so the parser must not assume that a program element
    // exists.
    EXPECT_EQ(parse({}).error, "");
}

// An empty path value names the current directory.
TEST_F(launch_options_parsing, empty_path_value_names_the_current_directory) {
    const std::filesystem::path here = std::filesystem::current_path();
    for (const wchar_t* option : {L"--data-dir", L"--directory", L"--rom"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(option)));
        reset_process_state();
        EXPECT_EQ(parse({L"launcher.exe", option, L""}).error, "");
    }
    reset_process_state();
    parse({L"launcher.exe", L"--data-dir", L"", L"--directory", L""});
    EXPECT_TRUE(path_is_same_or_inside(player_data_folder, here) &&
                path_is_same_or_inside(here, player_data_folder));
    EXPECT_TRUE(path_is_same_or_inside(application_folder, here) &&
                path_is_same_or_inside(here, application_folder));
}

} // namespace
} // namespace zaro
