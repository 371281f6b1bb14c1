// The ROM re-selection and the version chooser, shown by this process on its main thread
// and driven from a second thread as a player would.
#include "foundation/durable_writing.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"
#include "session/rom_location.h"
#include "session/version_chooser.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/gui_driver.h"
#include "support/modal_driver.h"
#include "support/process_state_guard.h"
#include "support/rom_dialog_driver.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace zaro::test {
namespace {

const DWORD this_process = GetCurrentProcessId();

// What a script saw of the ROM-required box and the ROM dialog.
struct rom_dialogs_seen {
    gui::message_box box;
    bool dialog_shown = false;
    std::wstring file_type;
};

// Confirms the box, then cancels the ROM dialog (an empty choice) or types the choice.
std::function<void()> answer_rom_dialogs(rom_dialogs_seen& seen, std::wstring choice) {
    return [&seen, choice = std::move(choice)] {
        seen.box = gui::wait_for_message_box(this_process, rom_required_caption);
        if (seen.box.window == nullptr) {
            return;
        }
        gui::press_child(seen.box.window, IDOK);
        const HWND dialog = gui::wait_for_window(this_process, gui::dialog_class, rom_dialog_title);
        seen.dialog_shown = dialog != nullptr;
        if (dialog == nullptr) {
            return;
        }
        seen.file_type = gui::window_text(gui::control(dialog, L"ComboBox", cmb1));
        answer_rom_dialog(dialog, choice);
        gui::wait_until_gone(dialog);
    };
}

class rom_reselection : public testing::Test {
protected:
    void SetUp() override {
        player_data_folder = folder_.path();
        unattended = false;
        write_file(location_file(), "saved before");
    }

    std::filesystem::path location_file() const { return folder_.path() / L"rom-location.txt"; }

    const process_state_guard state_;
    temporary_folder folder_{L"rom-reselection"};
    std::unique_ptr<rom_image> rom_;
};

TEST_F(rom_reselection, box_then_dialog_cancelled) {
    rom_dialogs_seen seen;
    modal_driver driver(answer_rom_dialogs(seen, L""));
    const bool chosen = reselect_rom(user_error(rom_missing_error), false, rom_);
    EXPECT_EQ(driver.finish(), 0);

    EXPECT_EQ(seen.box.text, utf8_to_wide(rom_missing_error) +
                                 L"\n\nSelect your ROM at its current location to continue.");
    EXPECT_EQ(seen.box.icon, gui::box_icon::information);
    EXPECT_TRUE(seen.dialog_shown);
    EXPECT_EQ(seen.file_type, L"Nintendo 64 ROM (*.z64;*.v64;*.n64)");
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(rom_);
    EXPECT_TRUE(rom_path.empty());
    EXPECT_EQ(read_file(location_file()), "saved before");
}

TEST_F(rom_reselection, a_typed_choice_is_proven_and_saved) {
    const std::filesystem::path choice = sample_rom(L".v64");
    rom_dialogs_seen seen;
    modal_driver driver(answer_rom_dialogs(seen, choice.native()));
    const bool chosen = reselect_rom(user_error(invalid_rom_location_error), false, rom_);
    EXPECT_EQ(driver.finish(), 0);

    EXPECT_EQ(seen.box.text, utf8_to_wide(invalid_rom_location_error) +
                                 L"\n\nSelect your ROM at its current location to continue.");
    EXPECT_TRUE(chosen);
    ASSERT_TRUE(rom_);
    EXPECT_EQ(rom_path, choice);
    EXPECT_EQ(read_file(location_file()), wide_to_utf8(choice.native()));
}

TEST_F(rom_reselection, a_failing_choice_raises_without_asking_again) {
    const std::filesystem::path choice = folder_.path() / L"short.z64";
    write_file(choice, std::string(rom_image_size - 1, '\0'));
    rom_dialogs_seen seen;
    modal_driver driver(answer_rom_dialogs(seen, choice.native()));
    EXPECT_EQ(error_of([&] { reselect_rom(user_error(rom_unsupported_error), false, rom_); }),
              rom_wrong_kind_error);
    EXPECT_EQ(driver.finish(), 0);
    EXPECT_TRUE(seen.dialog_shown);
    EXPECT_FALSE(rom_);
    EXPECT_EQ(read_file(location_file()), "saved before");
}

TEST_F(rom_reselection, a_proven_choice_that_cannot_be_saved_raises) {
    rom_dialogs_seen seen;
    modal_driver driver(answer_rom_dialogs(seen, sample_rom().native()));
    {
        // Held by another program without delete sharing, the location cannot be replaced.
        const unique_file held(CreateFileW(location_file().c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(error_of([&] { reselect_rom(user_error(rom_missing_error), false, rom_); }),
                  rom_location_save_error);
    }
    EXPECT_EQ(driver.finish(), 0);
    EXPECT_EQ(read_file(location_file()), "saved before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left";
}

// What a script saw of the version chooser.
struct chooser_seen {
    // Serves as evidence that the chooser was found. The window is gone by the time a test
    // compares the handle with nullptr.
    HWND dialog = nullptr;
    std::wstring caption;
    std::vector<std::wstring> static_texts;
    std::wstring original_link;
    std::wstring remaster_link;
    LRESULT default_id = 0;
};

std::function<void()> answer_chooser(chooser_seen& seen, std::function<void(HWND)> answer) {
    return [&seen, answer = std::move(answer)] {
        seen.dialog = gui::wait_for_window(this_process, gui::dialog_class, version_chooser_title);
        if (seen.dialog == nullptr) {
            return;
        }
        seen.caption = gui::window_text(seen.dialog);
        for (const HWND child : gui::descendants(seen.dialog)) {
            if (gui::window_class(child) == L"Static" && IsWindowVisible(child)) {
                seen.static_texts.push_back(gui::window_text(child));
            }
        }
        seen.original_link =
            gui::window_text(gui::child_with_id(seen.dialog, version_button_original));
        seen.remaster_link =
            gui::window_text(gui::child_with_id(seen.dialog, version_button_remaster));
        seen.default_id = SendMessageW(seen.dialog, DM_GETDEFID, 0, 0);
        answer(seen.dialog);
        gui::wait_until_gone(seen.dialog);
    };
}

TEST(version_chooser, texts_buttons_and_default) {
    app_instance = GetModuleHandleW(nullptr);
    chooser_seen seen;
    modal_driver driver(answer_chooser(
        seen, [](HWND dialog) { gui::press_child(dialog, version_button_remaster); }));
    const std::optional<std::int32_t> chosen = choose_version();
    EXPECT_EQ(driver.finish(), 0);

    ASSERT_NE(seen.dialog, nullptr);
    EXPECT_EQ(seen.caption, L"Zaro 3150");
    EXPECT_EQ(seen.static_texts,
              (std::vector<std::wstring>{L"Choose your version",
                                         L"Both versions require your own supported N64 ROM and "
                                         L"retain your saves and controller settings."}));
    EXPECT_EQ(seen.original_link, L"Original\nOriginal game textures");
    EXPECT_EQ(seen.remaster_link, L"Remaster\nRemastered textures and menu lighting");
    EXPECT_EQ(LOWORD(seen.default_id), version_button_remaster);
    EXPECT_EQ(HIWORD(seen.default_id), DC_HASDEFID);
    EXPECT_EQ(chosen, std::optional<std::int32_t>(1));
}

// Escape is not among them: Wine's task dialog ignores it when the dialog has no Cancel
// button, whatever its cancellation flag says.
TEST(version_chooser, each_way_to_answer) {
    struct row {
        const char* label;
        std::function<void(HWND)> answer;
        std::optional<std::int32_t> expected;
    };
    const row rows[] = {
        {"Original", [](HWND dialog) { gui::press_child(dialog, version_button_original); }, 0},
        {"Remaster", [](HWND dialog) { gui::press_child(dialog, version_button_remaster); }, 1},
        {"close box", [](HWND dialog) { gui::close(dialog); }, std::nullopt},
        {"Alt+F4", [](HWND dialog) { gui::system_key(dialog, VK_F4); }, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        chooser_seen seen;
        modal_driver driver(answer_chooser(seen, r.answer));
        const std::optional<std::int32_t> chosen = choose_version();
        EXPECT_EQ(driver.finish(), 0);
        EXPECT_NE(seen.dialog, nullptr);
        EXPECT_EQ(chosen, r.expected);
    }
}

} // namespace
} // namespace zaro::test
