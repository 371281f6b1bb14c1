/*
 * Runs launchers with --verify-rollback-helper and checks which refusal, if any, each edition
 * gives. The outcome depends on two things the tests vary: whether update-history.dat exists in
 * the player-data folder, and the state of Quillon.exe beside the launcher. A table combines these
 * across the editions, and two further tests use links and a relative folder to settle the order
 * in which the rules apply. That order matters because several rules can be broken at once and one
 * sentence is reported.
 */
#include "foundation/bounded_file_reading.h"
#include "foundation/path_rules.h"
#include "startup/installed_files.h"
#include "support/launcher_runs.h"
#include "support/links.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

// The player-data folder is named explicitly here. The relative-folder test below starts the
// launcher itself, because it must leave --data-dir out.
process_result verify_rollback_helper(std::string_view edition, const fs::path& installation,
                                      const fs::path& player_data) {
    return run_process(
        installation / launcher_name(edition),
        {.arguments = {L"--verify-rollback-helper", L"--data-dir", player_data.native()}});
}

// The check asks whether the name exists, not what kind of entry it is: remastered-lus passes with
// a file and with a folder.
enum class recorded { nothing, as_file, as_folder };

enum class helper {
    sample,  // the edition's sample installation, as built
    intact,  // a copy of the launcher and remastered-lus's intact Quillon.exe, nothing else
    changed, // the same with one byte of Quillon.exe changed
    missing, // the launcher alone
};

struct rollback_case {
    std::string_view edition;
    recorded history;
    helper installed;
    const char* sentence; // null: the check passes
};

// Rows that differ in one column show the order of the rules. For original-lus with an intact
// helper, adding the record changes the answer from no previous application to no verified helper,
// so the record is tested first. The native editions report no previous application even when the
// record exists.
const rollback_case rollback_cases[] = {
    {"remastered-lus", recorded::as_file, helper::sample, nullptr},
    {"remastered-lus", recorded::as_folder, helper::sample, nullptr},
    // Only the helper is examined, not the other installed files.
    {"remastered-lus", recorded::as_file, helper::intact, nullptr},
    {"remastered-lus", recorded::nothing, helper::sample, no_previous_application_error},
    {"remastered-lus", recorded::as_file, helper::changed, rollback_helper_failed_error},
    {"remastered-lus", recorded::as_file, helper::missing, required_file_unreadable_error},
    // Its table does not list the helper, present or not.
    {"original-lus", recorded::as_file, helper::sample, no_verified_rollback_helper_error},
    {"original-lus", recorded::as_file, helper::intact, no_verified_rollback_helper_error},
    {"original-lus", recorded::nothing, helper::intact, no_previous_application_error},
    {"remastered-native", recorded::as_file, helper::intact, no_previous_application_error},
    {"original-native", recorded::as_folder, helper::sample, no_previous_application_error},
};

const char* history_name(recorded history) {
    switch (history) {
    case recorded::nothing:
        return "no update-history.dat";
    case recorded::as_file:
        return "update-history.dat file";
    case recorded::as_folder:
        return "update-history.dat folder";
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of a function that must return.
    return "";
}

const char* helper_name(helper installed) {
    switch (installed) {
    case helper::sample:
        return "sample installation";
    case helper::intact:
        return "launcher and intact Quillon.exe";
    case helper::changed:
        return "launcher and changed Quillon.exe";
    case helper::missing:
        return "launcher alone";
    }
    return "";
}

TEST(rollback_helper_check, follows_each_editions_rule) {
    for (const rollback_case& check : rollback_cases) {
        SCOPED_TRACE(std::string(check.edition) + ", " + history_name(check.history) + ", " +
                     helper_name(check.installed));
        temporary_folder folder(L"rollback");
        const fs::path player_data = folder.path() / L"player-data";
        fs::create_directories(player_data);
        if (check.history == recorded::as_file) {
            write_file(player_data / L"update-history.dat", "");
        } else if (check.history == recorded::as_folder) {
            fs::create_directory(player_data / L"update-history.dat");
        }
        // The sample installation is used in place; the other states are built in the temporary
        // folder, so the shared sample is not altered.
        fs::path installation = sample_installation(check.edition);
        if (check.installed != helper::sample) {
            installation = folder.path() / L"installation";
            copy_launcher_only(check.edition, installation, player_data);
            // Both the intact and the changed state need the file, and the changed one then alters
            // its copy. It comes from remastered-lus whatever edition is tested, which gives
            // original-lus a helper that its own table does not list.
            if (check.installed != helper::missing) {
                copy_sample_file("remastered-lus", L"Quillon.exe", installation);
            }
            if (check.installed == helper::changed) {
                change_one_byte(installation / L"Quillon.exe");
            }
        }
        const process_result result =
            verify_rollback_helper(check.edition, installation, player_data);
        // A null sentence stands for success, so passing and refusing rows share this one check.
        EXPECT_TRUE(ended_with(result, check.sentence));
    }
}

// A linked player-data folder or helper fails the path rule in the lus editions; the
// native editions refuse before they look at anything.
TEST(rollback_helper_check, applies_the_link_rule_after_the_record_is_found) {
    // The record is written into the real folder, so it is also found through the link. Without it
    // the lus editions would stop at the missing record and the link rule would not be reached.
    temporary_folder folder(L"rollback-links");
    const fs::path player_data = folder.path() / L"player-data";
    fs::create_directories(player_data);
    write_file(player_data / L"update-history.dat", "");
    const fs::path linked_player_data = folder.path() / L"linked-player-data";
    const symbolic_link linked_data(player_data, linked_player_data);

    // With an ordinary folder and the same record, original-lus reports that it has no verified
    // helper. Here it reports the link, so the link rule comes before the table lookup.
    for (const std::string_view edition : {"remastered-lus", "original-lus"}) {
        SCOPED_TRACE(edition);
        EXPECT_TRUE(refused_with(
            verify_rollback_helper(edition, sample_installation(edition), linked_player_data),
            linked_folder_error));
    }
    for (const std::string_view edition : {"remastered-native", "original-native"}) {
        SCOPED_TRACE(edition);
        EXPECT_TRUE(refused_with(
            verify_rollback_helper(edition, sample_installation(edition), linked_player_data),
            no_previous_application_error));
    }

    // From here the real player-data folder is used, leaving the link named Quillon.exe as the one
    // thing to refuse.
    const fs::path installation = folder.path() / L"installation";
    copy_launcher_only("remastered-lus", installation, player_data);
    fs::create_directory(folder.path() / L"helper-folder");
    const symbolic_link linked_helper(folder.path() / L"helper-folder",
                                      installation / L"Quillon.exe");
    SCOPED_TRACE("Quillon.exe a link");
    EXPECT_TRUE(refused_with(verify_rollback_helper("remastered-lus", installation, player_data),
                             linked_folder_error));
}

// A relative folder can only come from player-data-location.txt; it is resolved against
// the current folder, and the existence test comes before the absolute-path rule.
TEST(rollback_helper_check, tests_a_relative_player_data_folder_for_the_record_first) {
    temporary_folder folder(L"rollback-relative");
    const fs::path installation = folder.path() / L"installation";
    // The relative name is passed on as it stands, so the launcher has to resolve it when it runs.
    copy_launcher_only("remastered-lus", installation, L"player-data");
    const fs::path current = folder.path() / L"current";
    // The folder is made under the current folder and not beside the launcher, so a record found
    // there shows which of the two the relative name is resolved against.
    fs::create_directories(current / L"player-data");
    const auto run = [&] {
        return run_process(installation / launcher_name("remastered-lus"),
                           {.arguments = {L"--verify-rollback-helper"}, .current_folder = current});
    };
    // If the absolute-path rule came first, this run would already be refused for the relative
    // folder. Instead the missing record is reported.
    EXPECT_TRUE(refused_with(run(), no_previous_application_error));
    write_file(current / L"player-data" / L"update-history.dat", "");
    // The record is all that changed between the two runs, so the new answer shows that it was
    // found through the relative path and that the path rule was applied afterwards.
    EXPECT_TRUE(refused_with(run(), absolute_folder_required_error));
}

} // namespace
} // namespace zaro::test
