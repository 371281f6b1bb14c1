#include "foundation/bounded_file_reading.h"
#include "foundation/path_rules.h"
#include "startup/installed_files.h"
#include "support/launcher_runs.h"
#include "support/links.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

// The launcher started is the one inside the folder being checked, so a copied or linked
// installation examines itself unless more_arguments names another folder.
process_result verify_application(std::string_view edition, const fs::path& installation,
                                  std::vector<std::wstring> more_arguments = {}) {
    std::vector<std::wstring> arguments{L"--verify-application"};
    arguments.insert(arguments.end(), more_arguments.begin(), more_arguments.end());
    return run_process(installation / launcher_name(edition), {.arguments = arguments});
}

class each_edition : public testing::TestWithParam<std::string_view> {};

TEST_P(each_edition, passes_on_its_sample_installation) {
    EXPECT_TRUE(passed(verify_application(GetParam(), sample_installation(GetParam()))));
}

// The check ends at the first failing file, so an installation of the launcher and the
// first listed file shows whether each edition proves its own table.
TEST_P(each_edition, refuses_its_first_listed_file_missing_or_changed_then_goes_on) {
    const std::string_view edition = GetParam();
    const std::wstring first = listed_files(edition).front();
    temporary_folder folder(L"first-file");
    copy_launcher_only(edition, folder.path(), folder.path() / L"player-data");

    // First of three states of the same folder: the first listed file is absent, so reading it
    // fails.
    EXPECT_TRUE(
        refused_with(verify_application(edition, folder.path()), required_file_unreadable_error));
    copy_sample_file(edition, first, folder.path());
    // The file is now present and readable but differs by one byte, which moves the refusal from
    // unreadable to changed.
    change_one_byte(folder.path() / first);
    EXPECT_TRUE(
        refused_with(verify_application(edition, folder.path()), installed_files_changed_error));
    // Intact now, so the check reaches the second file, which is missing.
    copy_sample_file(edition, first, folder.path());
    // The sentence is the same as for the first state, but the first file is now intact, so it
    // must come from a later entry. This needs a table with at least two files.
    EXPECT_TRUE(
        refused_with(verify_application(edition, folder.path()), required_file_unreadable_error));
}

INSTANTIATE_TEST_SUITE_P(editions, each_edition, testing::ValuesIn(all_editions));

// Faults made on a fresh copy of the small original-native installation. Its table
// lists "audio-mixer.dll" first and "zip-reader.dll" last; "zaro3150.ico" comes before
// "ZaroWindowsRT64.exe" only when case is ignored.
constexpr std::string_view small_edition = "original-native";

// Listed files are read whole up to 128 MiB, inclusive. Resized files are sparse, so cheap.
constexpr std::uintmax_t installed_file_limit = 134'217'728;

struct installation_fault {
    const char* name;
    std::function<void(const fs::path& installation)> make;
    const char* sentence; // null: the check passes
};

const installation_fault installation_faults[] = {
    {"last listed file changed",
     [](const fs::path& at) { change_one_byte(at / L"zip-reader.dll"); },
     installed_files_changed_error},
    {"listed file in a nested folder deleted",
     [](const fs::path& at) { fs::remove(at / L"docs/manual/style.css"); },
     required_file_unreadable_error},
    {"first file changed, last deleted: the first is reported",
     [](const fs::path& at) {
         change_one_byte(at / L"audio-mixer.dll");
         fs::remove(at / L"zip-reader.dll");
     },
     installed_files_changed_error},
    {"table order ignores case",
     [](const fs::path& at) {
         // Compared by character code, "Z" (0x5A) sorts before "z" (0x7A), so the changed
         // executable would be reported. With case ignored the names first differ at "3" against
         // "w", the icon comes first, and its absence is reported instead.
         change_one_byte(at / L"ZaroWindowsRT64.exe");
         fs::remove(at / L"zaro3150.ico");
     },
     required_file_unreadable_error},
    {"a listed file of exactly the size limit is read and hashed",
     [](const fs::path& at) { resize_file_sparse(at / L"zip-reader.dll", installed_file_limit); },
     installed_files_changed_error},
    {"a listed file one byte over the size limit",
     [](const fs::path& at) {
         resize_file_sparse(at / L"zip-reader.dll", installed_file_limit + 1);
     },
     invalid_file_size_error},
    {"files the table does not list, changed or added",
     [](const fs::path& at) {
         write_file(at / L"extra.dll", "not shipped");
         write_file(at / L"docs/manual/extra.html", "not shipped");
         write_file(at / L"player-data-location.txt", "");
         // The launcher itself is not listed: bytes appended to an executable leave it runnable.
         std::string launcher = read_file(at / launcher_name(small_edition));
         // The old bytes are already in memory, so the same path can be overwritten. This works
         // only while the launcher is not running, since Windows refuses writes to the file of a
         // running executable.
         write_file(at / launcher_name(small_edition), launcher + "appended");
     },
     nullptr},
};

TEST(installed_files_check, reports_the_first_failing_file_in_table_order) {
    const std::vector<std::wstring> listed = listed_files(small_edition);
    // The fault rows name these two files as first and last in the table. If the table changed,
    // the rows would no longer test order, so the test stops here.
    ASSERT_EQ(listed.front(), L"audio-mixer.dll");
    ASSERT_EQ(listed.back(), L"zip-reader.dll");
    for (const installation_fault& fault : installation_faults) {
        SCOPED_TRACE(fault.name);
        // Created inside the loop so that one fault cannot carry over into the next.
        temporary_folder folder(L"faults");
        const fs::path installation = folder.path() / L"installation";
        copy_installation(small_edition, installation, folder.path() / L"player-data");
        fault.make(installation);
        const process_result result = verify_application(small_edition, installation);
        EXPECT_TRUE(ended_with(result, fault.sentence));
    }
}

// The small sample ships "docs/manual/style.css" empty: it is read as zero bytes and proved
// by the digest of empty input, and one byte in it is a change.
TEST(installed_files_check, proves_an_empty_listed_file) {
    const fs::path empty_file = L"docs/manual/style.css";
    ASSERT_EQ(fs::file_size(sample_installation(small_edition) / empty_file), 0u);
    const std::vector<std::wstring> listed = listed_files(small_edition);
    ASSERT_NE(std::find(listed.begin(), listed.end(), L"docs/manual/style.css"), listed.end());

    temporary_folder folder(L"empty-file");
    const fs::path installation = folder.path() / L"installation";
    copy_installation(small_edition, installation, folder.path() / L"player-data");
    EXPECT_TRUE(passed(verify_application(small_edition, installation)));
    write_file(installation / empty_file, std::string(1, '\0'));
    EXPECT_TRUE(refused_with(verify_application(small_edition, installation),
                             installed_files_changed_error));
}

TEST(installed_files_check, refuses_an_installation_reached_through_a_link) {
    temporary_folder folder(L"linked");
    const fs::path installation = folder.path() / L"installation";
    copy_installation(small_edition, installation, folder.path() / L"player-data");
    const fs::path linked_installation = folder.path() / L"linked-installation";
    const symbolic_link linked(installation, linked_installation);

    SCOPED_TRACE("started from the linked folder");
    EXPECT_TRUE(
        refused_with(verify_application(small_edition, linked_installation), linked_folder_error));
    SCOPED_TRACE("named by --directory");
    // Here the launcher starts from the real folder and the link appears only in the argument, so
    // the rule has to be applied to the named folder as well as to the launcher's own.
    EXPECT_TRUE(refused_with(verify_application(small_edition, installation,
                                                {L"--directory", linked_installation.native()}),
                             linked_folder_error));
}

TEST(installed_files_check, refuses_a_linked_folder_inside_the_installation) {
    temporary_folder folder(L"linked-docs");
    const fs::path installation = folder.path() / L"installation";
    copy_installation(small_edition, installation, folder.path() / L"player-data");
    // The folder moves out first because the link takes over its name. Its contents stay unchanged
    // and reachable through the link, so a check that merely read and hashed the listed files
    // would not notice the difference.
    fs::rename(installation / L"docs", folder.path() / L"docs");
    const symbolic_link linked(folder.path() / L"docs", installation / L"docs");
    EXPECT_TRUE(refused_with(verify_application(small_edition, installation), linked_folder_error));
}

// The folder "--directory" names is checked, with its network root: a namesake on the
// current drive, which a lost root would lead to, holds the other verdict.
TEST(installed_files_check, checks_the_network_folder_that_directory_names) {
    temporary_folder shared(L"network-installation", network_share());
    const fs::path intact = shared.path() / L"intact";
    const fs::path changed = shared.path() / L"changed";
    copy_installation(small_edition, intact, shared.path() / L"player-data");
    copy_installation(small_edition, changed, shared.path() / L"player-data");
    change_one_byte(changed / L"docs/manual/saves.html");
    const lost_root_namesake namesake(shared.path());
    copy_installation(small_edition, namesake.path() / L"changed", L"");
    copy_installation(small_edition, namesake.path() / L"intact", L"");
    change_one_byte(namesake.path() / L"intact" / L"docs/manual/saves.html");

    const auto with_slashes = [](const fs::path& folder) {
        std::wstring text = folder.native();
        std::replace(text.begin(), text.end(), L'\\', L'/');
        return text;
    };
    const struct {
        std::wstring directory;
        const char* sentence;
    } cases[] = {
        {intact.native(), nullptr},
        {with_slashes(intact), nullptr},
        {intact.native() + L"\\..\\intact\\.", nullptr},
        {changed.native(), installed_files_changed_error},
        {with_slashes(changed), installed_files_changed_error},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(testing::PrintToString(check.directory));
        EXPECT_TRUE(ended_with(
            run_process(sample_installation(small_edition) / launcher_name(small_edition),
                        {.arguments = {L"--verify-application", L"--directory", check.directory},
                         .current_folder = build_folder()}),
            check.sentence));
    }
}

// Below an extended-length folder every listed file, nested ones too, is found and proven.
TEST(installed_files_check, checks_an_installation_of_extended_length) {
    temporary_folder folder(L"extended");
    const fs::path installation = folder.path() / L"installation";
    copy_installation(small_edition, installation, folder.path() / L"player-data");
    const std::wstring extended = L"\\\\?\\" + installation.native();
    const auto verify = [&] {
        return verify_application(small_edition, installation, {L"--directory", extended});
    };
    EXPECT_TRUE(passed(verify()));
    change_one_byte(installation / L"docs/manual/saves.html");
    EXPECT_TRUE(refused_with(verify(), installed_files_changed_error));
}

} // namespace
} // namespace zaro::test
