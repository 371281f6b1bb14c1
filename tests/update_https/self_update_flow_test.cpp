#include "update/self_update.h"

#include "update/trusted_fetch.h"
#include "foundation/checksum.h"
#include "foundation/command_line_quoting.h"
#include "foundation/path_rules.h"
#include "playmods/play_mods_commands.h"
#include "playmods/play_mods_window.h"
#include "startup/process_state.h"
#include "foundation/text_conversion.h"
#include "support/gui_driver.h"
#include "support/modal_driver.h"
#include "support/process_runner.h"
#include "support/test_paths.h"
#include "update_https/update_server_double.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace zaro::test {
namespace {

using nlohmann::json;

const std::string feed_path = "/programs/zaro3150/latest.json";
// The tests need this to count as newer than the running launcher, while 0.3.4 and 0.3.3 must not.
const std::string version = "0.3.5";
// Must equal the path part of the url that feed() builds for version, or the download would ask
// for a route that serve does not offer.
const std::string download_path = "/assets/game-mods/Marrowfen-Zaro3150-Mods-v0.3.5-Update.exe";

struct box_seen {
    std::wstring caption;
    std::wstring text;
    gui::box_icon icon;
};

// Everything but result is written by the driver thread. The window's thread reads it only after
// joining the driver, so no lock is needed.
struct window_run {
    bool result = true;            // of run_play_mods_window
    bool closed_by_update = false; // gone without Close
    bool open_and_enabled = false; // after the update flow had ended
    std::vector<box_seen> boxes;
};

// Shows the real Play / Mods window on this thread and drives it from a second one, as a
// player would: presses Updates, answers expected_boxes message boxes (the question with
// question_answer, every other box with OK), then, once the window's thread is idle again,
// sees whether the update closed the window or presses Close. The driver only records;
// whatever is still open at the end is closed so that a wrong expectation cannot hang.
window_run run_updates_in_window(const std::filesystem::path& application_folder,
                                 const std::filesystem::path& player_data_folder,
                                 int question_answer, std::size_t expected_boxes) {
    const DWORD process_id = GetCurrentProcessId();
    window_run run;
    modal_driver driver([&] {
        const auto answer = [&](HWND box) {
            const gui::message_box contents = gui::read_message_box(box);
            run.boxes.push_back({contents.caption, contents.text, contents.icon});
            gui::press_child(box,
                             contents.icon == gui::box_icon::question ? question_answer : IDOK);
            gui::wait_until_gone(box);
        };
        const HWND window = gui::wait_for_window(process_id, play_mods_window_class);
        if (window != nullptr) {
            gui::press_child(window, updates_command);
            for (std::size_t count = 0; count < expected_boxes; ++count) {
                if (const HWND box = gui::wait_for_window(process_id, gui::dialog_class)) {
                    answer(box);
                }
            }
            // Handled only once the command has returned (or inside a box nobody expected).
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
            run.closed_by_update = !IsWindow(window);
            while (const HWND extra = gui::find_window(process_id, gui::dialog_class)) {
                answer(extra);
            }
            if (!run.closed_by_update) {
                run.open_and_enabled = IsWindowEnabled(window) != FALSE;
                gui::press_child(window, close_command);
            }
        }
    });
    mods_settings chosen;
    run.result = run_play_mods_window(application_folder, player_data_folder, chosen);
    driver.finish();
    return run;
}

// What the updater double wrote: its id, command line, current folder and arguments.
struct updater_record {
    // Stays 0 when no complete record could be read.
    DWORD process_id = 0;
    std::wstring command_line;
    std::wstring current_folder;
    // As the started program received them, with its own path first.
    std::vector<std::wstring> arguments;
};

// Returns a set so that the order in which the folder is listed does not matter. A missing folder
// makes the iterator throw, so callers check that it exists where that is in doubt.
std::set<std::wstring> names_in(const std::filesystem::path& folder) {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().native());
    }
    return names;
}

// False while anyone still holds the file open, the flow's lock included.
bool opens_exclusively(const std::filesystem::path& file) {
    // Share mode 0 makes the open fail while another handle has the file open for reading or
    // writing. OPEN_EXISTING creates nothing, so a missing file gives false as well.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

class self_update_flow : public testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path updater =
            build_folder() / L"tests" / L"doubles" / L"launcher_updater_double.exe";
        updater_bytes_ = read_file(updater);
        updater_route_ = update_server_double::file_route(updater);
        // The digest is taken from the very bytes that the route serves, so an unmodified download
        // always matches the feed.
        sha256_ = hash_bytes_hex(updater_bytes_.data(), updater_bytes_.size(), L"SHA256");
        std::filesystem::create_directories(application_folder_);
        std::filesystem::create_directories(player_data_folder_);
        // A child process inherits the environment, so this must be set before the flow starts the
        // updater.
        SetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", record_file_.c_str());
        app_instance = GetModuleHandleW(nullptr);
    }

    // A null value deletes the variable, so a later test cannot inherit a path into a folder that
    // is already gone.
    void TearDown() override { SetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", nullptr); }

    // Size and digest describe updater_bytes_ and sha256_ as they are at the time of the call,
    // whatever the download route later delivers. That is how a test creates a mismatch. The
    // version also enters the url: feed("0.3.4") points to a file name ending in
    // v0.3.4-Update.exe, which has no route, and none is needed as long as that release is not
    // downloaded.
    json feed(const std::string& offered) const {
        return {{"schema", 1},
                {"product", "zaro3150-launcher"},
                {"platform", "windows-x64"},
                {"version", offered},
                {"profiles",
                 {"original-native", "remastered-native", "original-lus", "remastered-lus"}},
                {"url", "https://localhost/assets/game-mods/Marrowfen-Zaro3150-Mods-v" + offered +
                            "-Update.exe"},
                {"sha256", sha256_},
                {"bytes", updater_bytes_.size()},
                {"notes", "test release"}};
    }

    // Serves the feed body and the download route.
    void serve(const std::string& feed_body, const json& download_route) {
        // Replaces the routes of the call before. The tests that loop expect the list of requested
        // paths to start afresh with each call too.
        server_.serve({{"certificate", "trusted"},
                       {"routes",
                        {{feed_path, {{"status", 200}, {"body", feed_body}}},
                         {download_path, download_route}}}});
    }

    // Through the Updates button; true when the update closed the window (the updater
    // started). The window's own result is false either way, and a window that the update
    // did not close is open and enabled again.
    bool run(int question_answer, std::size_t expected_boxes) {
        const window_run run = run_updates_in_window(application_folder_, player_data_folder_,
                                                     question_answer, expected_boxes);
        boxes_ = run.boxes;
        EXPECT_FALSE(run.result);
        // Exactly one of the two must hold. Both are false when the window stayed but was left
        // disabled, or when it never appeared.
        EXPECT_NE(run.closed_by_update, run.open_and_enabled);
        return run.closed_by_update;
    }

    updater_record wait_for_updater() const {
        updater_record record;
        if (!gui::eventually([&] { return std::filesystem::exists(record_file_); })) {
            ADD_FAILURE() << "the updater did not start";
            return record;
        }
        std::istringstream lines(read_file_when_placed(record_file_));
        std::vector<std::wstring> fields;
        for (std::string line; std::getline(lines, line);) {
            fields.push_back(utf8_to_wide(line));
        }
        if (fields.size() < 3) {
            ADD_FAILURE() << "incomplete updater record";
            return record;
        }
        record.process_id = static_cast<DWORD>(std::stoul(fields[0]));
        record.command_line = fields[1];
        record.current_folder = fields[2];
        record.arguments.assign(fields.begin() + 3, fields.end());
        // The cached updater must not be running when the test folder goes.
        if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, record.process_id)) {
            WaitForSingleObject(process, 20000);
            CloseHandle(process);
        }
        return record;
    }

    std::filesystem::path cache_folder() const { return player_data_folder_ / L"launcher-updates"; }
    std::filesystem::path cached_updater() const {
        return cache_folder() / widen("Marrowfen-Zaro3150-Mods-" + sha256_ + ".exe");
    }
    // The temporary file a launcher with this process id would once have left behind.
    std::wstring leftover_name() const {
        return L".verified-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    }

    // The stop box with the sentence, or with the alternative where the outcome is the
    // platform's choice.
    void expect_error_box(const char* sentence, const char* alternative = nullptr) const {
        ASSERT_EQ(boxes_.size(), 2u);
        EXPECT_EQ(boxes_[1].caption, L"Zaro 3150 update check stopped");
        if (alternative == nullptr || boxes_[1].text != widen(alternative)) {
            EXPECT_EQ(boxes_[1].text, widen(sentence));
        }
        EXPECT_EQ(boxes_[1].icon, gui::box_icon::error);
    }

    // Declared first because the paths below are built from it. It is also destroyed last, after
    // the server has let go of the files it serves.
    temporary_folder root_{L"self-update"};
    // Ends in a separator and holds a space: the quoting must hand it over unchanged.
    const std::filesystem::path application_folder_ = root_.path() / L"app folder\\";
    // Not const, since the tests for a linked folder and a full disk point it elsewhere.
    std::filesystem::path player_data_folder_ = root_.path() / L"player data";
    const std::filesystem::path record_file_ = root_.path() / L"updater-record.txt";
    update_server_double server_;
    std::string updater_bytes_;
    json updater_route_;
    std::string sha256_;
    std::vector<box_seen> boxes_;
};

TEST_F(self_update_flow, no_newer_release_informs_and_touches_nothing) {
    for (const char* offered : {"0.3.4", "0.3.3"}) {
        SCOPED_TRACE(offered);
        serve(feed(offered).dump(), updater_route_);
        // The answer only applies to a question. The single box here is an information box and
        // gets OK in any case.
        EXPECT_FALSE(run(IDOK, 1));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, L"Zaro 3150 Updates");
        EXPECT_EQ(boxes_[0].text, L"You have the latest published launcher Mods update. Native "
                                  L"game files, ROM and saves are unchanged.");
        EXPECT_EQ(boxes_[0].icon, gui::box_icon::information);
        EXPECT_EQ(server_.requested_paths(), std::vector<std::string>{feed_path});
        EXPECT_FALSE(std::filesystem::exists(cache_folder()));
    }
}

TEST_F(self_update_flow, cancel_asks_once_and_downloads_nothing) {
    serve(feed(version).dump(), updater_route_);
    EXPECT_FALSE(run(IDCANCEL, 1));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, L"Zaro 3150 Updates");
    EXPECT_EQ(boxes_[0].text,
              L"Launcher update 0.3.5 is available. Download, verify and apply it now?\n\nZaro "
              L"will close, update its launcher in the same folder, and restart. Your native game "
              L"runtime, ROM, saves, settings and shortcuts stay in place.");
    EXPECT_EQ(boxes_[0].icon, gui::box_icon::question);
    // The download comes after the question, so a cancelled run has asked for the feed alone.
    EXPECT_EQ(server_.requested_paths(), std::vector<std::string>{feed_path});
    EXPECT_FALSE(std::filesystem::exists(cache_folder()));
}

TEST_F(self_update_flow, first_install_caches_the_updater_and_starts_it_from_the_cache) {
    serve(feed(version).dump(), updater_route_);
    EXPECT_TRUE(run(IDOK, 1));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].icon, gui::box_icon::question);
    EXPECT_EQ(server_.requested_paths(), (std::vector<std::string>{feed_path, download_path}));

    const updater_record record = wait_for_updater();
    const std::wstring process_id = std::to_wstring(GetCurrentProcessId());
    // This side uses the quoting helper itself, so it proves the order and form of the command
    // line but not that the quoting is right. The application folder ends in a backslash, which
    // has to be doubled before the closing quote. Otherwise the quote would be read as a literal
    // character and the following options would become part of the folder argument.
    EXPECT_EQ(record.command_line, quote_command_line_argument(cached_updater().native()) +
                                       L" --directory " +
                                       quote_command_line_argument(application_folder_.native()) +
                                       L" --restart --wait-pid " + process_id);
    EXPECT_EQ(record.current_folder, cache_folder().native());
    // The arguments as the child parsed them. A quoting mistake that the comparison above cannot
    // notice shows up here.
    EXPECT_EQ(record.arguments,
              (std::vector<std::wstring>{cached_updater().native(), L"--directory",
                                         application_folder_.native(), L"--restart", L"--wait-pid",
                                         process_id}));

    // Exactly one name, so the temporary file used while writing must be gone as well.
    EXPECT_EQ(names_in(cache_folder()), std::set<std::wstring>{cached_updater().filename()});
    EXPECT_EQ(read_file(cached_updater()), updater_bytes_);
}

// Another process of the player waits until the launcher holds the cached updater, then
// swaps the cache folder (or its parent) for one that holds itself under the cached name.
// Whenever it strikes, the launcher starts the verified updater or nothing.
TEST_F(self_update_flow, swapping_the_cache_folder_while_it_is_held_never_starts_another_program) {
    // The launcher holds the cached updater while it reads and hashes it again. A larger
    // updater (the double with 16 MiB appended, which it ignores) makes that hold last many
    // of the swapper's probe periods; a loaded machine slows both alike.
    const std::filesystem::path padded = root_.path() / L"padded-updater.exe";
    updater_bytes_.resize(updater_bytes_.size() + 16 * 1024 * 1024, '\0');
    write_file(padded, updater_bytes_);
    updater_route_ = update_server_double::file_route(padded);
    sha256_ = hash_bytes_hex(updater_bytes_.data(), updater_bytes_.size(), L"SHA256");
    const std::filesystem::path report = root_.path() / L"swapper-report.txt";
    const std::filesystem::path impostor_record = root_.path() / L"impostor-record.txt";
    SetEnvironmentVariableW(L"ZARO_IMPOSTOR_RECORD", impostor_record.c_str());
    process_options options;
    options.capture_output = false;
    options.arguments = {L"--swap", cache_folder().native(), cached_updater().filename().native(),
                         report.native()};
    running_process swapper(build_folder() / L"tests" / L"doubles" / L"cache_swapper.exe", options);
    ASSERT_TRUE(gui::eventually([&] { return std::filesystem::exists(report); }));
    serve(feed(version).dump(), updater_route_);

    int hits = 0;
    int swaps = 0;
    // A round whose lock met a probe ends without a hit; rounds go on until one hits.
    for (int round = 1; round <= 30 && hits == 0; ++round) {
        SCOPED_TRACE(round);
        if (run(IDOK, 1)) {
            // Whatever started writes its record.
            gui::eventually([&] {
                return std::filesystem::exists(record_file_) ||
                       std::filesystem::exists(impostor_record);
            });
            ASSERT_FALSE(std::filesystem::exists(impostor_record))
                << "the launcher started another program";
            const updater_record record = wait_for_updater();
            ASSERT_FALSE(record.arguments.empty());
            EXPECT_EQ(record.arguments[0], cached_updater().native());
            std::filesystem::remove(record_file_);
        } else {
            // The swapper's probe can meet the lock being taken.
            expect_error_box(cannot_lock_verified_update_error);
            EXPECT_FALSE(std::filesystem::exists(impostor_record));
        }
        // The swapper may be replacing its report just now; then this round learns nothing.
        if (std::ifstream counts(report); counts) {
            counts >> hits >> swaps;
        }
    }
    write_file(report.native() + L".stop", "");
    swapper.wait(20000);
    // Written last, once the swapper saw the stop.
    std::istringstream(read_file(report)) >> hits >> swaps;
    SetEnvironmentVariableW(L"ZARO_IMPOSTOR_RECORD", nullptr);
    EXPECT_GE(hits, 1) << "the swapper never caught the cached updater held";
    // The held folders refuse the renames; the check of the started image stands behind them.
    EXPECT_EQ(swaps, 0);
    EXPECT_TRUE(read_file(cached_updater()) == updater_bytes_);
}

TEST_F(self_update_flow, intact_cached_updater_is_reused_without_writing) {
    std::filesystem::create_directories(cache_folder());
    write_file(cached_updater(), updater_bytes_);
    // Taken before the run. An unchanged time afterwards shows that the flow did not rewrite the
    // file, which equal contents alone could not show.
    const auto written = std::filesystem::last_write_time(cached_updater());
    serve(feed(version).dump(), updater_route_);
    EXPECT_TRUE(run(IDOK, 1));
    // Downloaded and proved in memory all the same.
    EXPECT_EQ(server_.requested_paths(), (std::vector<std::string>{feed_path, download_path}));
    const updater_record record = wait_for_updater();
    // The record has no arguments when the updater did not start, and reading element 0 would then
    // be out of bounds.
    ASSERT_FALSE(record.arguments.empty());
    EXPECT_EQ(record.arguments[0], cached_updater().native());
    EXPECT_EQ(std::filesystem::last_write_time(cached_updater()), written);
    EXPECT_EQ(names_in(cache_folder()), std::set<std::wstring>{cached_updater().filename()});
}

TEST_F(self_update_flow, leftover_of_an_earlier_process_with_the_same_id_does_not_block) {
    std::filesystem::create_directories(cache_folder());
    write_file(cache_folder() / leftover_name(), "leftover of a dead launcher");
    serve(feed(version).dump(), updater_route_);
    EXPECT_TRUE(run(IDOK, 1));
    const updater_record record = wait_for_updater();
    ASSERT_FALSE(record.arguments.empty());
    EXPECT_EQ(record.arguments[0], cached_updater().native());
    EXPECT_EQ(read_file(cached_updater()), updater_bytes_);
    EXPECT_EQ(read_file(cache_folder() / leftover_name()), "leftover of a dead launcher");
    EXPECT_EQ(names_in(cache_folder()),
              (std::set<std::wstring>{cached_updater().filename(), leftover_name()}));
}

// A failed update shows its sentence, leaves the disk as described and starts nothing.
TEST_F(self_update_flow, failures_stop_with_their_sentence_and_leave_the_disk_as_it_was) {
    enum class in_cache { nothing, short_file, altered_file, folder };
    // What the download route serves in place of the updater.
    enum class served { updater, short_body, altered, cut_then_reset, cut_then_closed };
    struct failure {
        const char* label;
        in_cache before;
        served download;
        const char* sentence;
        bool cache_folder_exists;
        const char* alternative = nullptr;
    };
    const failure cases[] = {
        {"cached file of wrong size", in_cache::short_file, served::updater,
         cached_update_size_error, true},
        {"cached file of wrong content", in_cache::altered_file, served::updater,
         update_checksum_error, true},
        {"folder under the cached name", in_cache::folder, served::updater,
         cannot_lock_verified_update_error, true},
        {"short download", in_cache::nothing, served::short_body, update_checksum_error, false},
        {"altered download", in_cache::nothing, served::altered, update_checksum_error, false},
        // A reset that meets the launcher waiting for data interrupts the download; one that
        // comes after it read the last bytes ends the body normally under Wine, and the size
        // rule refuses it. Which of the two happens is a matter of timing.
        {"download cut short by a reset", in_cache::nothing, served::cut_then_reset,
         update_download_interrupted_error, false, update_checksum_error},
        {"download cut short by an early close", in_cache::nothing, served::cut_then_closed,
         update_checksum_error, false},
    };
    for (const failure& row : cases) {
        SCOPED_TRACE(row.label);
        std::error_code ignored;
        std::filesystem::remove_all(cache_folder(), ignored);
        std::string altered = updater_bytes_;
        altered[altered.size() / 2] ^= 0x55;
        if (row.before != in_cache::nothing) {
            std::filesystem::create_directories(cache_folder());
        }
        switch (row.before) {
        case in_cache::short_file:
            write_file(cached_updater(), updater_bytes_.substr(0, 100));
            break;
        case in_cache::altered_file:
            write_file(cached_updater(), altered);
            break;
        case in_cache::folder:
            std::filesystem::create_directory(cached_updater());
            break;
        case in_cache::nothing:
            break;
        }
        json download = updater_route_;
        switch (row.download) {
        case served::short_body:
            download = {{"status", 200}, {"fill", 1000}};
            break;
        case served::altered:
            write_file(root_.path() / L"altered.exe", altered);
            download = update_server_double::file_route(root_.path() / L"altered.exe");
            break;
        case served::cut_then_reset:
        case served::cut_then_closed:
            // The full length declared, half of the updater sent.
            download["cut"] = updater_bytes_.size() / 2;
            download["reset"] = row.download == served::cut_then_reset;
            break;
        case served::updater:
            break;
        }
        serve(feed(version).dump(), download);

        EXPECT_FALSE(run(IDOK, 2));
        expect_error_box(row.sentence, row.alternative);
        EXPECT_FALSE(std::filesystem::exists(record_file_));
        ASSERT_EQ(std::filesystem::exists(cache_folder()), row.cache_folder_exists);
        if (!row.cache_folder_exists) {
            continue;
        }
        switch (row.before) {
        case in_cache::short_file:
            EXPECT_EQ(read_file(cached_updater()), updater_bytes_.substr(0, 100));
            EXPECT_TRUE(opens_exclusively(cached_updater()));
            break;
        case in_cache::altered_file:
            EXPECT_EQ(read_file(cached_updater()), altered);
            EXPECT_TRUE(opens_exclusively(cached_updater()));
            break;
        case in_cache::folder:
            EXPECT_TRUE(std::filesystem::is_directory(cached_updater()));
            break;
        case in_cache::nothing:
            break;
        }
        EXPECT_EQ(names_in(cache_folder()), std::set<std::wstring>{cached_updater().filename()});
    }
}

TEST_F(self_update_flow, verified_file_that_does_not_start_is_kept_for_the_next_attempt) {
    updater_bytes_ = "verified, but no program";
    // Has to follow the change of the bytes and precede serve. The feed then matches this text, so
    // verification passes and the flow fails only when it tries to start the file.
    sha256_ = hash_bytes_hex(updater_bytes_.data(), updater_bytes_.size(), L"SHA256");
    const std::filesystem::path body = root_.path() / L"no-program.exe";
    write_file(body, updater_bytes_);
    serve(feed(version).dump(), update_server_double::file_route(body));
    EXPECT_FALSE(run(IDOK, 2));
    expect_error_box(cannot_start_updater_error);
    // Only the start failed, not the check, so the file stays under its final name and the next
    // attempt can reuse it.
    EXPECT_EQ(names_in(cache_folder()), std::set<std::wstring>{cached_updater().filename()});
    EXPECT_EQ(read_file(cached_updater()), updater_bytes_);
    EXPECT_TRUE(opens_exclusively(cached_updater()));
}

TEST_F(self_update_flow, linked_player_data_folder_is_refused_after_the_download) {
    // Made by the test session: links/folder-link is a folder link to links/real.
    const std::filesystem::path links = update_session_folder() / L"links";
    player_data_folder_ = links / L"folder-link" / L"player data";
    std::filesystem::create_directories(links / L"real" / L"player data");
    serve(feed(version).dump(), updater_route_);
    EXPECT_FALSE(run(IDOK, 2));
    expect_error_box(linked_update_folder_error);
    EXPECT_EQ(server_.requested_paths(), (std::vector<std::string>{feed_path, download_path}));
    EXPECT_FALSE(std::filesystem::exists(links / L"real" / L"player data" / L"launcher-updates"));
}

TEST_F(self_update_flow, full_disk_removes_the_temporary_file) {
    // Drive S: of the test session: 64 KiB, far smaller than the updater.
    player_data_folder_ = L"S:\\player data";
    std::filesystem::create_directories(player_data_folder_);
    serve(feed(version).dump(), updater_route_);
    EXPECT_FALSE(run(IDOK, 2));
    expect_error_box(cannot_finish_update_cache_file_error);
    // names_in throws on a missing folder, so its existence is settled first. The folder itself
    // stays; only the unfinished file must be gone.
    ASSERT_TRUE(std::filesystem::exists(cache_folder()));
    EXPECT_TRUE(names_in(cache_folder()).empty());
    // This folder lies outside root_, so the fixture would not remove it.
    std::filesystem::remove_all(player_data_folder_);
}

// Errors before the question: the fetch, the JSON parser and the feed rules.
TEST_F(self_update_flow, feed_failures_stop_before_the_question) {
    struct feed_failure {
        const char* label;
        json route;
        std::wstring text_start;
        bool shows_replacement_character = false;
    };
    json wrong_product = feed(version);
    wrong_product["product"] = "Zaro3150-launcher";
    // The parser's message quotes the byte it stopped at, which is no UTF-8 here.
    const std::filesystem::path damaged = root_.path() / L"damaged.json";
    write_file(damaged, "{\"notes\": \xff}");
    const feed_failure cases[] = {
        {"feed missing", {{"status", 404}}, widen(update_unavailable_error)},
        {"feed too large", {{"status", 200}, {"fill", 65537}}, widen(update_too_large_error)},
        {"feed not JSON",
         {{"status", 200}, {"body", "{\"schema\": 1,"}},
         L"[json.exception.parse_error"},
        {"feed with a second document",
         {{"status", 200}, {"body", feed(version).dump() + " {}"}},
         L"[json.exception.parse_error"},
        {"feed with a NUL and a second document after it",
         {{"status", 200}, {"body", feed(version).dump() + '\0' + "{}"}},
         L"[json.exception.parse_error"},
        {"feed with a byte that is no UTF-8", update_server_double::file_route(damaged),
         L"[json.exception.parse_error", true},
        {"feed of another product",
         {{"status", 200}, {"body", wrong_product.dump()}},
         widen(unsupported_update_feed_error)},
    };
    for (const feed_failure& row : cases) {
        SCOPED_TRACE(row.label);
        server_.serve({{"certificate", "trusted"}, {"routes", {{feed_path, row.route}}}});
        EXPECT_FALSE(run(IDOK, 1));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, L"Zaro 3150 update check stopped");
        EXPECT_TRUE(boxes_[0].text.starts_with(row.text_start))
            << wide_to_utf8(boxes_[0].text.substr(0, 60));
        EXPECT_EQ(boxes_[0].text.find(L'\uFFFD') != std::wstring::npos,
                  row.shows_replacement_character);
        EXPECT_EQ(boxes_[0].icon, gui::box_icon::error);
        EXPECT_EQ(server_.requested_paths(), std::vector<std::string>{feed_path});
        EXPECT_FALSE(std::filesystem::exists(cache_folder()));
    }
}

// Servers that are slow or silent: every wait is bounded and each fetch has its deadline,
// after which the check stops with its sentence and nothing is written. These wait for the
// real time-outs (15 s) and deadlines (30 s for the feed; 15 s plus 1 s per 64 KiB for the
// download), so each runs in an update test session of its own beside the others.
class slow_update_server : public self_update_flow {
protected:
    // The check stopped before the question with sentence, after asking for the feed only.
    void expect_stopped_at_the_feed(const char* sentence, bool feed_requested) {
        EXPECT_FALSE(run(IDOK, 1));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, L"Zaro 3150 update check stopped");
        EXPECT_EQ(boxes_[0].text, widen(sentence));
        EXPECT_EQ(server_.requested_paths(), feed_requested ? std::vector<std::string>{feed_path}
                                                            : std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(cache_folder()));
    }

    // The update is offered as the given bytes, served by the download route.
    void offer(const std::string& bytes, json download_route) {
        updater_bytes_ = bytes;
        sha256_ = hash_bytes_hex(bytes.data(), bytes.size(), L"SHA256");
        serve(feed(version).dump(), download_route);
    }
};

TEST_F(slow_update_server, headers_after_20_seconds) {
    server_.serve({{"certificate", "trusted"},
                   {"routes",
                    {{feed_path,
                      {{"status", 200}, {"body", feed(version).dump()}, {"headers_after", 20}}}}}});
    expect_stopped_at_the_feed(update_server_unreachable_error, true);
}

TEST_F(slow_update_server, silent_tls_peer) {
    // Accepts the connection and answers nothing for longer than the driver waits for a box,
    // so a launcher without a bound fails here instead of stopping late with the same words.
    server_.serve({{"certificate", "trusted"},
                   {"silent", 120},
                   {"routes", {{feed_path, {{"status", 200}, {"body", feed(version).dump()}}}}}});
    expect_stopped_at_the_feed(update_server_unreachable_error, false);
}

TEST_F(slow_update_server, trickling_feed) {
    // 8 bytes a second: each wait is short, the whole feed would take some 45 s.
    const std::string body = feed(version).dump();
    ASSERT_GT(body.size() / 8, 35u);
    server_.serve({{"certificate", "trusted"},
                   {"routes", {{feed_path, {{"status", 200}, {"body", body}, {"pace", {8, 1}}}}}}});
    expect_stopped_at_the_feed(update_download_interrupted_error, true);
}

TEST_F(slow_update_server, trickling_download) {
    // 64 KiB may take 16 s; at 1 KiB a second it would take 64.
    std::string bytes;
    while (bytes.size() < 65536) {
        bytes += "0123456789abcdef";
    }
    offer(bytes, {{"status", 200}, {"fill", bytes.size()}, {"pace", {1024, 1}}});
    EXPECT_FALSE(run(IDOK, 2));
    expect_error_box(update_download_interrupted_error);
    EXPECT_EQ(server_.requested_paths(), (std::vector<std::string>{feed_path, download_path}));
    EXPECT_FALSE(std::filesystem::exists(cache_folder()));
    EXPECT_FALSE(std::filesystem::exists(record_file_));
}

TEST_F(slow_update_server, steady_download_past_15_seconds) {
    // The updater with zeros after it, some 1.6 MiB at 96 KiB a second: 17 s of a limit of
    // about 41 s.
    std::string padded = updater_bytes_;
    padded.resize(1700000, '\0');
    const std::filesystem::path body = root_.path() / L"padded.exe";
    write_file(body, padded);
    json route = update_server_double::file_route(body);
    route["pace"] = {98304, 1};
    offer(padded, route);
    EXPECT_TRUE(run(IDOK, 1));
    const updater_record record = wait_for_updater();
    ASSERT_FALSE(record.arguments.empty());
    EXPECT_EQ(record.arguments[0], cached_updater().native());
    EXPECT_TRUE(read_file(cached_updater()) == padded);
}

} // namespace
} // namespace zaro::test
