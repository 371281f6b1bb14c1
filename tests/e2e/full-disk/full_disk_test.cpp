// Saves of the real launcher on a full disk. Drive S: is a small disk of this program's
// own (harness/full-disk-session); each test keeps the player data there and fills the
// disk to its last byte while the launcher runs, then frees it again.
#include "foundation/durable_writing.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "playmods/mods_settings.h"
#include "playmods/play_mods_commands.h"
#include "session/rom_image.h"
#include "startup/fatal_error_report.h"
#include "support/gui_driver.h"
#include "support/launcher_runs.h"
#include "support/links.h"
#include "support/play_mods_driver.h"
#include "support/process_runner.h"
#include "support/rom_dialog_driver.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view edition = "original-native";

// Drive S: taken to its last byte by one file; freed again by free() or the destructor.
class filled_disk {
public:
    filled_disk() {
        unique_file filler(CreateFileW(filler_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!filler) {
            throw std::runtime_error("cannot create the filler file");
        }
        const std::string block(4096, 'f');
        DWORD written = 0;
        while (WriteFile(filler.get(), block.data(), static_cast<DWORD>(block.size()), &written,
                         nullptr) &&
               written != 0) {
        }
    }
    filled_disk(const filled_disk&) = delete;
    filled_disk& operator=(const filled_disk&) = delete;
    ~filled_disk() { free(); }

    void free() { DeleteFileW(filler_.c_str()); }

    // Whether one more byte finds no room: the state each test needs before it goes on.
    static bool is_full() {
        const fs::path probe = L"S:\\probe.bin";
        bool full = false;
        {
            unique_file file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            full = file && (!WriteFile(file.get(), "x", 1, &written, nullptr) ||
                            !FlushFileBuffers(file.get()));
        }
        DeleteFileW(probe.c_str());
        return full;
    }

private:
    const fs::path filler_ = L"S:\\filler.bin";
};

// A player's launcher of the small sample on player data of its own on drive S:.
class full_disk : public testing::Test {
protected:
    full_disk() {
        fs::remove_all(player_data_);
        copy_player_data(player_data_);
    }
    ~full_disk() override { fs::remove_all(player_data_); }

    running_process start() {
        return running_process(
            sample_installation(edition) / launcher_name(edition),
            {.arguments = {L"--data-dir", player_data_.native()},
             .environment = {{L"GAME_DOUBLE_REPORT", (reports_.path() / L"game.json").native()}}});
    }

    // The names in the player-data folder, sorted.
    std::set<std::wstring> names() const {
        std::set<std::wstring> found;
        for (const auto& entry : fs::directory_iterator(player_data_)) {
            found.insert(entry.path().filename().native());
        }
        return found;
    }

    fs::path location_file() const { return player_data_ / L"rom-location.txt"; }
    fs::path mods_file() const { return player_data_ / L"zaro-mods.json"; }

    // The ROM step asks for the ROM, which proves; the save of its location fails.
    static void choose_the_rom_on_a_full_disk(running_process& launcher) {
        const HWND dialog = confirm_rom_required(launcher.id(), rom_missing_error);
        ASSERT_NE(dialog, nullptr);
        answer_rom_dialog(dialog, sample_rom());
        const gui::message_box box =
            gui::wait_for_message_box(launcher.id(), action_required_caption);
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.text, utf8_to_wide(cannot_finish_writing_error));
        gui::press_child(box.window, IDOK);
        EXPECT_EQ(launcher.wait().exit_code, fatal_error_exit_code);
    }

    // The ROM step asks for the ROM, saves its location and goes on to the Play / Mods
    // window; closing it ends the session with 0.
    static void choose_the_rom_and_close(running_process& launcher) {
        const HWND dialog = confirm_rom_required(launcher.id(), rom_missing_error);
        ASSERT_NE(dialog, nullptr);
        answer_rom_dialog(dialog, sample_rom());
        const HWND window = gui::wait_for_window(launcher.id(), play_mods_window_class);
        ASSERT_NE(window, nullptr) << "no Play / Mods window";
        gui::close(window);
        EXPECT_EQ(launcher.wait().exit_code, 0u);
    }

    const fs::path player_data_ = L"S:\\player data";
    const std::set<std::wstring> sample_names_ = {L"controller.mpk", L"input.cfg",
                                                  L"rom-location.txt"};
    temporary_folder reports_{L"full-disk"};
};

TEST_F(full_disk, rom_location_stays_as_it_was_and_saves_once_there_is_room) {
    // A location whose ROM has gone, so the launcher asks for it.
    const std::string previous = wide_to_utf8((reports_.path() / L"moved.z64").native());
    write_file(location_file(), previous);
    {
        filled_disk disk;
        ASSERT_TRUE(filled_disk::is_full());
        running_process launcher = start();
        choose_the_rom_on_a_full_disk(launcher);
    }
    EXPECT_EQ(read_file(location_file()), previous);
    EXPECT_EQ(names(), sample_names_) << "a temporary file was left";

    running_process launcher = start();
    choose_the_rom_and_close(launcher);
    EXPECT_EQ(read_file(location_file()), wide_to_utf8(sample_rom().native()));
    EXPECT_EQ(names(), sample_names_);
}

TEST_F(full_disk, leftovers_of_earlier_launchers_with_the_same_id_do_not_block_the_save) {
    // What an interrupted save of the ROM location once left, named by the process id
    // alone, for every id a launcher gets here.
    constexpr DWORD highest_id = 16384;
    run_linux_shell("cd " + shell_quoted(player_data_) + " && i=4; while [ $i -le " +
                        std::to_string(highest_id) +
                        " ]; do : >rom-location-$i.tmp; i=$((i + 4)); done",
                    reports_.path() / L"leftovers");
    std::set<std::wstring> expected = sample_names_;
    for (DWORD id = 4; id <= highest_id; id += 4) {
        expected.insert(L"rom-location-" + std::to_wstring(id) + L".tmp");
    }
    ASSERT_EQ(names(), expected);
    write_file(location_file(), wide_to_utf8((reports_.path() / L"moved.z64").native()));

    running_process launcher = start();
    EXPECT_LE(launcher.id(), highest_id);
    choose_the_rom_and_close(launcher);
    EXPECT_EQ(read_file(location_file()), wide_to_utf8(sample_rom().native()));
    EXPECT_EQ(names(), expected);
}

TEST_F(full_disk, mods_settings_stay_as_they_were_and_save_once_there_is_room) {
    // The reader ignores the extra member and the writer leaves it out, so the file
    // shows whether it was replaced.
    const std::string previous = "{\"enabled\": false, \"folder\": \"D:/Packs/Old\", \"from\": "
                                 "\"before\", \"schema\": 1}\n";
    write_file(mods_file(), previous);
    std::set<std::wstring> expected = sample_names_;
    expected.insert(L"zaro-mods.json");

    running_process launcher = start();
    const HWND window = gui::wait_for_window(launcher.id(), play_mods_window_class);
    ASSERT_NE(window, nullptr) << "no Play / Mods window";
    filled_disk disk;
    ASSERT_TRUE(filled_disk::is_full());
    gui::press_child(window, play_command);
    const gui::message_box box =
        gui::wait_for_message_box(launcher.id(), mods_window_error_caption);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, utf8_to_wide(cannot_finish_writing_error));
    gui::press_child(box.window, IDOK);
    ASSERT_TRUE(gui::wait_until_gone(box.window));
    EXPECT_TRUE(IsWindow(window)) << "the window closed after the failed save";
    EXPECT_EQ(read_file(mods_file()), previous);
    EXPECT_EQ(names(), expected) << "a temporary file was left";

    // With room again, Play saves and the game runs.
    disk.free();
    gui::press_child(window, play_command);
    EXPECT_EQ(launcher.wait().exit_code, 0u);
    EXPECT_TRUE(fs::exists(reports_.path() / L"game.json")) << "the game did not run";
    EXPECT_EQ(read_file(mods_file()), serialize_mods_settings({false, L"D:/Packs/Old"}));
    expected.insert({L"last-session.log", L"session.lock"});
    EXPECT_EQ(names(), expected);
}

} // namespace
} // namespace zaro::test
