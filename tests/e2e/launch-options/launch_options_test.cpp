#include "foundation/bounded_file_reading.h"
#include "foundation/path_rules.h"
#include "foundation/text_conversion.h"
#include "session/player_data_checks.h"
#include "startup/installed_files.h"
#include "startup/launch_options.h"
#include "support/launcher_runs.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <optional>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

// Every run is unattended (its errors go to standard error) and, when the options are
// accepted, ends in the installed-files check of the small original-native sample.
constexpr std::string_view edition = "original-native";

process_result run_launcher(const std::vector<std::wstring>& arguments,
                            std::optional<fs::path> current_folder = std::nullopt,
                            const fs::path& installation = sample_installation(edition)) {
    return run_process(installation / launcher_name(edition),
                       {.arguments = arguments, .current_folder = current_folder});
}

struct options_case {
    std::vector<std::wstring> arguments;
    const char* sentence; // null: accepted, and the check passes
};

std::wstring describe(const std::vector<std::wstring>& arguments) {
    std::wstring text;
    for (const std::wstring& argument : arguments) {
        text += L"[" + argument + L"]";
    }
    return text;
}

// The full table of elements is the unit tests'; these rows show the built launcher
// reading its own command line, the program element apart, into an unattended run.
TEST(launch_options, are_read_from_the_command_line_of_the_launcher) {
    const std::wstring sample = sample_installation(edition).native();
    const options_case cases[] = {
        {{L"--verify-application", L"--bogus"}, unknown_launch_option_error},
        {{L"--verify-application", L""}, unknown_launch_option_error},
        {{L"--verify-application", L"--directory=" + sample}, unknown_launch_option_error},
        {{L"--verify-application", L"--edition"}, unknown_launch_option_error},
        // A value option takes the next element, whatever it holds.
        {{L"--verify-application", L"--rom", L"--bogus"}, nullptr},
        {{L"--verify-application", L"--rom", L""}, nullptr},
        {{L"--verify-application", L"--edition", L"--install"}, choose_edition_error},
        {{L"--verify-application", L"--edition", L"Remaster"}, choose_edition_error},
        {{L"--verify-application", L"--edition", L"bad", L"--edition", L"original"},
         choose_edition_error},
        {{L"--verify-application", L"--edition", L"remaster", L"--edition", L"original",
          L"--no-shortcut", L"--install", L"--verify-application"},
         nullptr},
    };
    for (const options_case& check : cases) {
        SCOPED_TRACE(describe(check.arguments));
        EXPECT_TRUE(ended_with(run_launcher(check.arguments), check.sentence));
    }
}

// The rollback-helper check of the native editions always refuses, so a pass shows that
// only the installed-files check ran.
TEST(launch_options, run_only_the_installed_files_check_beside_the_other_modes) {
    const std::vector<std::wstring> orders[] = {
        {L"--verify-application", L"--preflight"},
        {L"--preflight", L"--verify-application"},
        {L"--verify-application", L"--verify-rollback-helper"},
        {L"--verify-rollback-helper", L"--verify-application"},
        {L"--verify-rollback-helper", L"--preflight", L"--verify-application"},
    };
    // Neither player data nor a ROM exist there, which a preflight would refuse.
    temporary_folder folder(L"modes");
    for (const std::vector<std::wstring>& arguments : orders) {
        SCOPED_TRACE(describe(arguments));
        std::vector<std::wstring> with_data = arguments;
        with_data.insert(with_data.end(), {L"--data-dir", (folder.path() / L"none").native()});
        EXPECT_TRUE(passed(run_launcher(with_data)));
    }
    EXPECT_TRUE(
        refused_with(run_launcher({L"--verify-rollback-helper"}), no_previous_application_error));
}

TEST(launch_options, the_last_directory_wins) {
    temporary_folder folder(L"directories");
    const std::wstring empty = folder.path().native();
    const std::wstring sample = sample_installation(edition).native();
    EXPECT_TRUE(passed(
        run_launcher({L"--verify-application", L"--directory", empty, L"--directory", sample})));
    // The folder without player-data-location.txt now decides.
    EXPECT_TRUE(refused_with(
        run_launcher({L"--verify-application", L"--directory", sample, L"--directory", empty}),
        required_file_unreadable_error));
}

// A relative or empty "--directory" names a folder below the current one, not below the
// launcher's: this launcher stands alone, so a run that looked beside it would fail.
TEST(launch_options, resolve_a_relative_directory_against_the_current_folder) {
    temporary_folder folder(L"relative");
    const fs::path lone_launcher = folder.path() / L"launcher";
    copy_launcher_only(edition, lone_launcher, L"");
    const fs::path samples = sample_installation(edition).parent_path();
    const struct {
        const wchar_t* value;
        fs::path current;
    } cases[] = {
        {L"original-native", samples},
        {L".\\original-native\\", samples},
        {L"..\\original-native", samples / L"player-data"},
        {L"", sample_installation(edition)},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(std::wstring(L"[") + check.value + L"] from " + check.current.native());
        EXPECT_TRUE(passed(run_launcher({L"--verify-application", L"--directory", check.value},
                                        check.current, lone_launcher)));
    }
    EXPECT_TRUE(
        refused_with(run_launcher({L"--verify-application", L"--directory", L"original-native"},
                                  folder.path(), lone_launcher),
                     required_file_unreadable_error));
}

// One copy of the small installation whose player-data-location.txt each case rewrites.
class player_data_location : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new temporary_folder(L"location");
        copy_installation(edition, installation(), folder_->path() / L"player-data");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path installation() { return folder_->path() / L"installation"; }
    static fs::path location_file() { return installation() / L"player-data-location.txt"; }
    process_result verify(std::vector<std::wstring> more = {}) {
        std::vector<std::wstring> arguments{L"--verify-application"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_launcher(arguments, std::nullopt, installation());
    }

    static temporary_folder* folder_;
};

temporary_folder* player_data_location::folder_ = nullptr;

TEST_F(player_data_location, is_read_whole_up_to_its_limit_and_must_be_utf8) {
    const struct {
        const char* name;
        std::optional<std::string> content; // nullopt: no file
        const char* sentence;
    } cases[] = {
        {"32,768 bytes", std::string(32'768, 'a'), nullptr},
        {"32,769 bytes", std::string(32'769, 'a'), invalid_file_size_error},
        {"empty", std::string(), nullptr},
        {"a lead byte without its continuation", "T:\\data\xC3(", invalid_saved_file_path_error},
        {"an encoded surrogate", "T:\\\xED\xA0\x80", invalid_saved_file_path_error},
        {"missing", std::nullopt, required_file_unreadable_error},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        fs::remove(location_file());
        if (check.content) {
            write_file(location_file(), *check.content);
        }
        EXPECT_TRUE(ended_with(verify(), check.sentence));
    }
}

// A preflight uses the folder it names: the sample player data, to which any change of the
// text leads elsewhere.
TEST_F(player_data_location, names_the_folder_exactly_as_written) {
    const fs::path player_data = folder_->path() / L"player-data";
    copy_player_data(player_data);
    const std::string folder = wide_to_utf8(player_data.native());
    const struct {
        const char* name;
        std::string content;
        const char* sentence;
    } cases[] = {
        {"the folder alone", folder, nullptr},
        // Trimmed, either text would name the sample player data, and the preflight pass.
        {"a line break and a byte-order mark are kept", "\xEF\xBB\xBF" + folder + "\r\n",
         absolute_folder_required_error},
        {"a line break is kept", folder + "\r\n", player_data_missing_error},
        // Cut at the NUL, the system would be given the folder itself for every file in it.
        {"a NUL byte is refused", folder + std::string(1, '\0'), required_file_unreadable_error},
        {"a NUL byte and more", folder + std::string(1, '\0') + "\\other",
         required_file_unreadable_error},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        write_file(location_file(), check.content);
        EXPECT_TRUE(ended_with(run_launcher({L"--preflight"}, std::nullopt, installation()),
                               check.sentence));
    }
    fs::remove_all(player_data);
}

TEST_F(player_data_location, is_never_opened_when_data_dir_is_given) {
    for (const std::optional<std::string>& content :
         {std::optional<std::string>(), std::optional<std::string>("T:\\\xFF")}) {
        SCOPED_TRACE(content ? "invalid UTF-8" : "missing");
        fs::remove(location_file());
        if (content) {
            write_file(location_file(), *content);
        }
        EXPECT_TRUE(passed(verify({L"--data-dir", folder_->path().native()})));
    }
}

// Errors read after the options inherit their unattended mode, also without a handle to
// write to.
TEST(fatal_error_report, ends_with_65_without_a_standard_error_handle) {
    const process_result result = run_process(
        sample_installation(edition) / launcher_name(edition),
        {.arguments = {L"--verify-application", L"--bogus"}, .standard_error_missing = true});
    EXPECT_EQ(result.exit_code, fatal_error_exit_code);
    EXPECT_EQ(result.standard_error, "");
}

} // namespace
} // namespace zaro::test
