#include "playmods/play_mods_window.h"

#include "editions/edition.h"
#include "foundation/unique_handle.h"
#include "playmods/mods_settings.h"
#include "playmods/texture_pack.h"
#include "startup/process_state.h"
#include "support/gui_driver.h"
#include "support/play_mods_driver.h"
#include "support/test_paths.h"
#include "support/texture_packs.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t error_caption[] = L"Zaro 3150 Mods";
constexpr wchar_t first_status[] =
    L"Changes are saved when you press Play. Disable the pack to return to built-in textures.";

enum control_id { tab = 100, choose = 201, enable = 202, validate = 203, play = 301, close = 302 };

DWORD this_process() {
    return GetCurrentProcessId();
}

HWND play_mods_window() {
    return gui::wait_for_window(this_process(), play_mods_window_class);
}

// The read-only box that shows the pack folder, the window's one Edit.
std::wstring folder_text(HWND window) {
    for (const HWND child : gui::descendants(window)) {
        if (GetParent(child) == window &&
            _wcsicmp(gui::window_class(child).c_str(), L"Edit") == 0) {
            return gui::window_text(child);
        }
    }
    return L"(no folder box)";
}

// The status line is the last control of the Mods page, a Static without id.
std::wstring status_text(HWND window) {
    std::wstring last;
    for (const HWND child : gui::descendants(window)) {
        if (GetParent(child) == window && gui::control_id(child) == 0) {
            last = gui::window_text(child);
        }
    }
    return last;
}

// The box with this caption, read and then dismissed with OK.
gui::message_box answer_box(std::wstring_view caption) {
    gui::message_box box = gui::wait_for_message_box(this_process(), caption);
    if (box.window != nullptr) {
        gui::press_child(box.window, IDOK);
        gui::wait_until_gone(box.window);
    }
    return box;
}

bool mods_page_shown(HWND window) {
    return IsWindowVisible(gui::child_with_id(window, choose)) != FALSE;
}

// Waits a moment for input that should change nothing to have been handled.
void let_input_settle() {
    Sleep(300);
}

struct window_result {
    bool played = false;
    mods_settings chosen;
};

// Runs the window on this thread while drive runs on a second one. gtest assertions are not
// made on the driving thread: it only records what it sees. When it is done, whatever is
// still open is closed, so that a failed expectation cannot hang the test.
window_result run_driven(const fs::path& application, const fs::path& player_data,
                         const std::function<void()>& drive) {
    std::atomic<bool> finished{false};
    std::thread driver([&] {
        try {
            drive();
        } catch (...) {
        }
        while (!finished) {
            for (const HWND window : gui::top_level_windows(this_process())) {
                gui::close(window);
            }
            Sleep(100);
        }
    });
    window_result result;
    result.chosen = {true, L"not written"};
    try {
        result.played = run_play_mods_window(application, player_data, result.chosen);
    } catch (...) {
        finished = true;
        driver.join();
        throw;
    }
    finished = true;
    driver.join();
    return result;
}

class play_mods_window_test : public testing::Test {
protected:
    void SetUp() override {
        app_instance = GetModuleHandleW(nullptr);
        for (const fs::path& folder : {application_, player_data_}) {
            fs::create_directories(folder);
        }
        write_texture_pack(pack_); // three mappings
    }

    void write_settings(const std::string& content) { write_file(settings_file_, content); }

    temporary_folder root_{L"playmods-gui"};
    fs::path application_ = root_.path() / L"app";
    fs::path player_data_ = root_.path() / L"data";
    fs::path pack_ = root_.path() / L"pack";
    fs::path settings_file_ = player_data_ / L"zaro-mods.json";
};

struct control_seen {
    std::wstring class_name;
    std::wstring text;
    int id;
    bool visible;
};

TEST_F(play_mods_window_test, opens_on_the_play_tab_and_switches_pages) {
    const std::string settings = R"({"enabled": true, "folder": "Q:/Packs/Mine", "schema": 1})";
    write_settings(settings);

    std::wstring caption;
    RECT frame{};
    LONG_PTR style = 0;
    std::vector<control_seen> controls;
    std::wstring shown_folder;
    bool box_ticked = false;
    LRESULT first_tab = -1;
    bool open_after_escape = false;
    bool mods_after_f4 = false;
    bool play_after_tab_click = false;
    bool mods_after_second_f4 = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        caption = gui::window_text(window);
        GetWindowRect(window, &frame);
        style = GetWindowLongPtrW(window, GWL_STYLE);
        for (const HWND child : gui::descendants(window)) {
            if (GetParent(child) == window) {
                controls.push_back({gui::window_class(child), gui::window_text(child),
                                    gui::control_id(child), IsWindowVisible(child) != FALSE});
            }
        }
        shown_folder = folder_text(window);
        box_ticked = pack_box_ticked(window);
        const HWND tabs = gui::child_with_id(window, tab);
        first_tab = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);

        gui::key(window, VK_ESCAPE);
        let_input_settle();
        open_after_escape = IsWindow(window) && !mods_page_shown(window);

        gui::key(window, VK_F4);
        mods_after_f4 = gui::eventually([&] { return mods_page_shown(window); }, 5000) &&
                        SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1;

        RECT item{};
        SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(tabs, WM_LBUTTONUP, 0, at);
        play_after_tab_click = gui::eventually([&] { return !mods_page_shown(window); }, 5000) &&
                               SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 0;

        gui::key(window, VK_F4);
        mods_after_second_f4 = gui::eventually([&] { return mods_page_shown(window); }, 5000);
        gui::press_child(window, close);
        gui::wait_until_gone(window);
    });

    EXPECT_EQ(caption, L"Zaro 3150 \u2014 Play / Mods");
    EXPECT_EQ(frame.right - frame.left, 735);
    EXPECT_EQ(frame.bottom - frame.top, 495);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);

    EXPECT_EQ(this_edition().play_page_title, L"Zaro 3150 Original");
    const std::vector<control_seen> expected = {
        {L"SysTabControl32", L"", 100, true},
        {L"Static", L"Zaro 3150 Original", 0, true},
        {L"Static",
         L"Your own supported ROM is required. Existing saves, controllers and graphics settings "
         L"are retained.\n\nUse Mods (F4) to choose a compatible external RT64 texture pack. "
         L"Shipped game files remain verified and unchanged.",
         0, true},
        {L"Static",
         L"Texture changes apply when you press Play. Close the game before switching packs.\n"
         L"Only one external pack can be active at a time; disable it to use this edition's "
         L"built-in textures.",
         0, true},
        {L"Static",
         L"External texture mods \u2014 RT64 configuration 3 / hash version 5\nMapped PNG/DDS "
         L"files must use real Zaro runtime hashes. Arbitrary gameplay code, DLLs and scripts "
         L"are unsupported.",
         0, false},
        {L"Edit", L"Q:/Packs/Mine", 0, false},
        {L"Button", L"Choose texture pack folder...", 201, false},
        {L"Button", L"Enable selected texture pack", 202, false},
        {L"Button", L"Validate pack", 203, false},
        {L"Static", first_status, 0, false},
        {L"Button", L"Updates", 303, true},
        {L"Button", L"Play", 301, true},
        {L"Button", L"Close", 302, true},
    };
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(_wcsicmp(controls[i].class_name.c_str(), expected[i].class_name.c_str()), 0)
            << testing::PrintToString(controls[i].class_name);
        EXPECT_EQ(controls[i].text, expected[i].text);
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_EQ(controls[i].visible, expected[i].visible);
    }
    EXPECT_EQ(shown_folder, L"Q:/Packs/Mine");
    EXPECT_TRUE(box_ticked);
    EXPECT_EQ(first_tab, 0);
    EXPECT_TRUE(open_after_escape);
    EXPECT_TRUE(mods_after_f4);
    EXPECT_TRUE(play_after_tab_click);
    EXPECT_TRUE(mods_after_second_f4);

    EXPECT_FALSE(result.played);
    EXPECT_TRUE(result.chosen.enabled);
    EXPECT_EQ(result.chosen.folder.native(), L"Q:/Packs/Mine");
    EXPECT_EQ(read_file(settings_file_), settings);
}

TEST_F(play_mods_window_test, close_box_and_alt_f4_end_without_playing) {
    const std::function<void(HWND)> closers[] = {
        [](HWND window) { gui::close(window); },
        [](HWND window) { gui::system_key(window, VK_F4); },
    };
    for (const auto& close_window : closers) {
        std::wstring shown_folder = L"unread";
        bool box_ticked = true;
        bool gone = false;
        const window_result result = run_driven(application_, player_data_, [&] {
            const HWND window = play_mods_window();
            shown_folder = folder_text(window);
            box_ticked = pack_box_ticked(window);
            close_window(window);
            gone = gui::wait_until_gone(window, 5000);
        });
        EXPECT_TRUE(gone);
        EXPECT_FALSE(result.played);
        EXPECT_FALSE(result.chosen.enabled);
        EXPECT_EQ(shown_folder, L"");
        EXPECT_FALSE(box_ticked);
        EXPECT_FALSE(fs::exists(settings_file_));
    }
}

TEST_F(play_mods_window_test, damaged_settings_warn_and_open_with_the_pack_off) {
    const struct {
        const char* label;
        std::string content;
    } damaged_files[] = {
        {"cut short", "{\"enabled\": true, \"folder\": \"Q:/P\xE9\", "},
        {"a NUL and a second document after the settings",
         std::string("{\"enabled\": true, \"folder\": \"Q:/P\", \"schema\": 1}\n") + '\0' +
             "{\"enabled\": false}"},
    };
    for (const auto& row : damaged_files) {
        SCOPED_TRACE(row.label);
        write_settings(row.content);
        gui::message_box box;
        HWND window = nullptr;
        std::wstring shown_folder = L"unread";
        bool box_ticked = true;
        const window_result result = run_driven(application_, player_data_, [&] {
            box = answer_box(L"Zaro Mods settings could not be loaded \u2014 select a pack again");
            window = play_mods_window();
            shown_folder = folder_text(window);
            box_ticked = pack_box_ticked(window);
            gui::press_child(window, close);
            gui::wait_until_gone(window);
        });
        ASSERT_NE(box.window, nullptr);
        EXPECT_TRUE(box.text.starts_with(L"[json.exception.parse_error.101]")) << box.text;
        EXPECT_EQ(box.icon, gui::box_icon::warning);
        // The box has no owner: it came before the window.
        EXPECT_EQ(GetWindow(box.window, GW_OWNER), nullptr);
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(shown_folder, L"");
        EXPECT_FALSE(box_ticked);
        EXPECT_FALSE(result.played);
        EXPECT_FALSE(result.chosen.enabled);
        EXPECT_EQ(read_file(settings_file_), row.content);
    }
}

TEST_F(play_mods_window_test, choose_validate_and_play_save_the_pack) {
    bool picked = false;
    std::wstring status_after_choose, folder_after_choose, status_after_validate;
    bool ticked_after_choose = false;
    bool written_before_play = true;
    bool gone = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        gui::key(window, VK_F4);
        picked = pick_pack_folder(this_process(), window, pack_);
        const std::wstring verified = L"Verified 3 mappings. Changes apply on next Play.";
        gui::eventually([&] { return status_text(window) == verified; }, 5000);
        status_after_choose = status_text(window);
        folder_after_choose = folder_text(window);
        ticked_after_choose = pack_box_ticked(window);
        written_before_play = fs::exists(settings_file_);

        gui::press_child(window, validate);
        gui::eventually([&] { return status_text(window) != verified; }, 5000);
        status_after_validate = status_text(window);

        gui::press_child(window, play);
        gone = gui::wait_until_gone(window, 10000);
    });
    EXPECT_TRUE(picked);
    EXPECT_EQ(status_after_choose, L"Verified 3 mappings. Changes apply on next Play.");
    EXPECT_EQ(folder_after_choose, pack_.native());
    EXPECT_TRUE(ticked_after_choose);
    EXPECT_FALSE(written_before_play);
    EXPECT_EQ(status_after_validate, L"Verified 3 runtime-hash mappings. Visual compatibility "
                                     L"still requires in-game testing.");
    EXPECT_TRUE(gone);
    EXPECT_TRUE(result.played);
    EXPECT_TRUE(result.chosen.enabled);
    EXPECT_EQ(result.chosen.folder.native(), pack_.native());
    EXPECT_EQ(read_file(settings_file_), serialize_mods_settings({true, pack_}));
}

TEST_F(play_mods_window_test, failed_commands_show_the_error_box_and_keep_the_window) {
    // A syntax error quotes the raw byte it stopped at, which is not UTF-8 on its own.
    const fs::path broken_pack = root_.path() / L"broken";
    fs::create_directories(broken_pack);
    write_file(broken_pack / L"rt64.json", "{\"configuration\": \xFF}");

    gui::message_box validate_off, validate_empty, play_empty, choose_broken;
    bool cancelled = false;
    gui::message_box after_cancel;
    std::wstring status_after, folder_after;
    bool ticked_after = false;
    bool open_after = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        gui::key(window, VK_F4);
        gui::press_child(window, validate);
        validate_off = answer_box(error_caption);

        gui::press_child(window, enable); // ticked by hand, no folder was ever chosen
        gui::eventually([&] { return pack_box_ticked(window); }, 5000);
        gui::press_child(window, validate);
        validate_empty = answer_box(error_caption);
        gui::press_child(window, play);
        play_empty = answer_box(error_caption);

        pick_pack_folder(this_process(), window, broken_pack);
        choose_broken = answer_box(error_caption);

        cancelled = pick_pack_folder(this_process(), window, {});
        after_cancel = gui::wait_for_message_box(this_process(), error_caption, 1000);

        status_after = status_text(window);
        folder_after = folder_text(window);
        ticked_after = pack_box_ticked(window);
        open_after = IsWindow(window) != FALSE;
        gui::press_child(window, close);
        gui::wait_until_gone(window);
    });
    const struct {
        const char* label;
        const gui::message_box& box;
        std::wstring text;
    } boxes[] = {
        {"validate with the box clear", validate_off, L"Enable a selected pack to validate it."},
        {"validate without a folder", validate_empty,
         L"Choose an existing absolute texture pack folder."},
        {"play without a folder", play_empty, L"Choose an existing absolute texture pack folder."},
    };
    for (const auto& row : boxes) {
        SCOPED_TRACE(row.label);
        ASSERT_NE(row.box.window, nullptr);
        EXPECT_EQ(row.box.text, row.text);
        EXPECT_EQ(row.box.icon, gui::box_icon::error);
    }
    ASSERT_NE(choose_broken.window, nullptr);
    EXPECT_TRUE(choose_broken.text.starts_with(L"[json.exception.parse_error.101]"))
        << choose_broken.text;
    EXPECT_NE(choose_broken.text.find(L'\uFFFD'), std::wstring::npos) << choose_broken.text;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(after_cancel.window, nullptr);

    // The failed choice and the cancel left the state as the ticked box had made it.
    EXPECT_TRUE(open_after);
    EXPECT_EQ(status_after, first_status);
    EXPECT_EQ(folder_after, L"");
    EXPECT_TRUE(ticked_after);
    EXPECT_FALSE(result.played);
    EXPECT_TRUE(result.chosen.enabled);
    EXPECT_TRUE(result.chosen.folder.empty());
    EXPECT_FALSE(fs::exists(settings_file_));
}

TEST_F(play_mods_window_test, hostile_descriptions_are_refused_in_the_error_box) {
    const struct {
        const char* label;
        std::string description;
        std::wstring text; // the whole text, or the start of a parse error
    } packs[] = {
        {"nested arrays", deeply_nested_description(), widen(pack_description_shape_error)},
        {"many empty arrays", many_values_description(), widen(pack_description_shape_error)},
        {"a NUL and more after a valid description",
         read_file(pack_ / L"rt64.json") + std::string("\0garbage", 8),
         L"[json.exception.parse_error.101]"},
    };
    const fs::path hostile = root_.path() / L"hostile";
    fs::create_directories(hostile);
    fs::copy_file(pack_ / L"a.png", hostile / L"a.png");
    for (const auto& row : packs) {
        SCOPED_TRACE(row.label);
        write_file(hostile / L"rt64.json", row.description);
        gui::message_box refused;
        std::wstring status_after, folder_after;
        const window_result result = run_driven(application_, player_data_, [&] {
            const HWND window = play_mods_window();
            gui::key(window, VK_F4);
            pick_pack_folder(this_process(), window, hostile);
            refused = answer_box(error_caption);
            status_after = status_text(window);
            folder_after = folder_text(window);
            gui::press_child(window, close);
            gui::wait_until_gone(window);
        });
        ASSERT_NE(refused.window, nullptr);
        EXPECT_TRUE(refused.text.starts_with(row.text)) << refused.text.substr(0, 200);
        EXPECT_EQ(refused.icon, gui::box_icon::error);
        EXPECT_EQ(status_after, first_status);
        EXPECT_EQ(folder_after, L"");
        EXPECT_FALSE(result.played);
    }
}

// Read once per mapping, its 128 MiB would keep the window busy for hours.
TEST_F(play_mods_window_test, one_large_texture_mapped_100000_times_passes_with_its_count) {
    const fs::path pack = root_.path() / L"one-texture";
    write_pack_of_one_large_texture(pack, pack_max_mappings);
    const std::wstring verified = L"Verified 100000 mappings. Changes apply on next Play.";
    std::wstring status_after_choose;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        gui::key(window, VK_F4);
        pick_pack_folder(this_process(), window, pack);
        gui::eventually([&] { return status_text(window) == verified; }, 120000);
        status_after_choose = status_text(window);
        gui::press_child(window, close);
        gui::wait_until_gone(window);
    });
    EXPECT_EQ(status_after_choose, verified);
    EXPECT_FALSE(result.played);
}

TEST_F(play_mods_window_test, failed_save_keeps_the_window_and_play_with_the_box_clear_saves) {
    const std::string previous = "previous";
    write_settings(previous);
    // The previous file is damaged on purpose: the window warns once, then opens.
    gui::message_box save_failed;
    std::string content_after_failure;
    bool gone = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        answer_box(L"Zaro Mods settings could not be loaded \u2014 select a pack again");
        const HWND window = play_mods_window();
        gui::key(window, VK_F4);
        pick_pack_folder(this_process(), window, pack_);
        gui::eventually([&] { return pack_box_ticked(window); }, 5000);
        {
            // Held without delete sharing, the file cannot be replaced.
            const unique_file holder(CreateFileW(settings_file_.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
            gui::press_child(window, play);
            save_failed = answer_box(error_caption);
            content_after_failure = read_file(settings_file_);
        }
        gui::press_child(window, enable);
        gui::eventually([&] { return !pack_box_ticked(window); }, 5000);
        gui::press_child(window, play);
        gone = gui::wait_until_gone(window, 10000);
    });
    ASSERT_NE(save_failed.window, nullptr);
    EXPECT_EQ(save_failed.text, L"Cannot save Mods settings; previous choices were retained.");
    EXPECT_EQ(content_after_failure, previous);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(result.played);
    EXPECT_FALSE(result.chosen.enabled);
    EXPECT_EQ(read_file(settings_file_), serialize_mods_settings({false, pack_}));
}

} // namespace
} // namespace zaro::test
