#include "playmods/play_mods_window.h"

#include "editions/edition.h"
#include "foundation/unique_handle.h"
#include "foundation/text_conversion.h"
#include "playmods/mods_settings.h"
#include "playmods/play_mods_control_ids.h"
#include "playmods/texture_pack.h"
#include "startup/process_state.h"
#include "support/gui_driver.h"
#include "support/modal_driver.h"
#include "support/play_mods_driver.h"
#include "support/process_runner.h"
#include "support/test_paths.h"
#include "support/texture_packs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t error_caption[] = L"Zaro 3150 Mods";
// The status before any command has succeeded. Finding it unchanged after failed commands shows
// that they did not touch the page.
constexpr wchar_t first_status[] =
    L"Changes are saved when you press Play. Disable the pack to return to built-in textures.";

enum control_id {
    tab = tab_control_id,
    choose = choose_pack_command,
    enable = enable_pack_command,
    validate = validate_pack_command,
    play = play_command,
    close = close_command
};

DWORD this_process() {
    return GetCurrentProcessId();
}

// Looks for the class, not the caption, so a settings warning that comes up first is not taken for
// the window.
HWND play_mods_window() {
    return gui::wait_for_window(this_process(), play_mods_window_class);
}

// The read-only box that shows the pack folder, the window's one Edit.
std::wstring folder_text(HWND window) {
    for (const HWND child : gui::descendants(window)) {
        // Descendants include deeper levels, so the parent check keeps to direct children. Window
        // class names ignore case in Windows, hence _wcsicmp.
        if (GetParent(child) == window &&
            _wcsicmp(gui::window_class(child).c_str(), L"Edit") == 0) {
            return gui::window_text(child);
        }
    }
    // A missing box must not read as an empty folder, or a test that expects L"" would pass
    // without the control.
    return L"(no folder box)";
}

// The status line is the last control of the Mods page, a Static without id.
std::wstring status_text(HWND window) {
    std::wstring last;
    for (const HWND child : gui::descendants(window)) {
        if (GetParent(child) == window && gui::control_id(child) == 0) {
            // Each match overwrites the one before. Of the five Statics with id 0 in the first
            // test's table, the status line comes last and so remains.
            last = gui::window_text(child);
        }
    }
    return last;
}

// The box with this caption, read (with its owner, when asked) and then dismissed with OK.
gui::message_box answer_box(std::wstring_view caption, HWND* owner = nullptr) {
    gui::message_box box = gui::wait_for_message_box(this_process(), caption);
    if (owner != nullptr) {
        *owner = box.window != nullptr ? GetWindow(box.window, GW_OWNER) : nullptr;
    }
    if (box.window != nullptr) {
        gui::press_child(box.window, IDOK);
        gui::wait_until_gone(box.window);
    }
    return box;
}

// The window that has the keyboard focus in the thread of this window.
HWND focused_window(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

bool mods_page_shown(HWND window) {
    // The choose button stands for the whole Mods page. IsWindowVisible is false for a null
    // handle, so a missing button counts as not shown.
    return IsWindowVisible(gui::child_with_id(window, choose)) != FALSE;
}

struct window_result {
    bool played = false;
    mods_settings chosen;
};

// Runs the window on this thread while drive runs on a second one, which only records what
// it sees; whatever is still open after it is closed, so a failed expectation cannot hang.
window_result run_driven(const fs::path& application, const fs::path& player_data,
                         const std::function<void()>& drive) {
    modal_driver driver(drive);
    window_result result;
    result.chosen = {true, L"not written"};
    result.played = run_play_mods_window(application, player_data, result.chosen);
    driver.finish();
    return result;
}

class play_mods_window_test : public testing::Test {
protected:
    // The launcher's manifest makes it per-monitor aware; so is this program.
    static void SetUpTestSuite() {
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    void SetUp() override {
        // The handle is that of the test program, and it is set before any test opens the window.
        app_instance = GetModuleHandleW(nullptr);
        // Only the folders are made. A test that does not call write_settings therefore starts
        // without a settings file.
        for (const fs::path& folder : {application_, player_data_}) {
            fs::create_directories(folder);
        }
        write_texture_pack(pack_); // three mappings
    }

    void write_settings(const std::string& content) { write_file(settings_file_, content); }

    // Declared first because the paths below are initialised from it, in order of declaration.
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
    DWORD style; // without WS_VISIBLE, which the page decides
    DWORD extended_style;
    RECT area; // in the window's client area
    HGDIOBJ font;
};

// The control's font as its face and height, read while the font exists.
struct font_seen {
    std::wstring face;
    LONG height = 0;
};

font_seen font_of(HGDIOBJ font) {
    LOGFONTW face{};
    if (GetObjectW(font, sizeof face, &face) != sizeof face) {
        return {L"(no font)", 0};
    }
    return {face.lfFaceName, face.lfHeight};
}

// The window's controls, in creation order (the tab control's own children left out).
std::vector<HWND> controls_of(HWND window) {
    std::vector<HWND> controls;
    for (const HWND child : gui::descendants(window)) {
        if (GetParent(child) == window) {
            controls.push_back(child);
        }
    }
    return controls;
}

control_seen see(HWND window, HWND control) {
    RECT area{};
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
    return {gui::window_class(control),
            gui::window_text(control),
            gui::control_id(control),
            IsWindowVisible(control) != FALSE,
            static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & ~WS_VISIBLE,
            static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE)),
            area,
            reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0))};
}

std::vector<control_seen> read_controls(HWND window) {
    std::vector<control_seen> controls;
    for (const HWND control : controls_of(window)) {
        controls.push_back(see(window, control));
    }
    return controls;
}

constexpr DWORD tab_stop = WS_CHILD | WS_TABSTOP;
constexpr DWORD push = tab_stop | BS_PUSHBUTTON;
constexpr DWORD check = tab_stop | BS_AUTOCHECKBOX;
constexpr DWORD read_only = WS_CHILD | ES_READONLY | ES_AUTOHSCROLL;
constexpr wchar_t play_text[] =
    L"Your own supported ROM is required. Existing saves, controllers and graphics settings are "
    L"retained.\n\nUse Mods (F4) to choose a compatible external RT64 texture pack. Shipped game "
    L"files remain verified and unchanged.";
constexpr wchar_t play_notes[] =
    L"Texture changes apply when you press Play. Close the game before switching packs.\nOnly "
    L"one external pack can be active at a time; disable it to use this edition's built-in "
    L"textures.";
constexpr wchar_t mods_text[] =
    L"External texture mods \u2014 RT64 configuration 3 / hash version 5\nMapped PNG/DDS files "
    L"must use real Zaro runtime hashes. Arbitrary gameplay code, DLLs and scripts are "
    L"unsupported.";

// What the window shows at 96 DPI, in creation order; areas are left, top, right, bottom.
// The tab control adds WS_CLIPSIBLINGS to its style itself.
const std::vector<control_seen>& expected_controls() {
    static const std::vector<control_seen> expected = {
        {L"SysTabControl32",
         L"",
         tab_control_id,
         true,
         tab_stop | WS_CLIPSIBLINGS,
         0,
         {14, 12, 704, 392}},
        {L"Static", L"Zaro 3150 Original", 0, true, WS_CHILD, 0, {34, 58, 674, 86}},
        {L"Static", play_text, 0, true, WS_CHILD, 0, {34, 100, 664, 195}},
        {L"Static", play_notes, 0, true, WS_CHILD, 0, {34, 215, 664, 275}},
        {L"Static", mods_text, 0, false, WS_CHILD, 0, {34, 58, 664, 113}},
        {L"Edit", L"Q:/Packs/Mine", 0, false, read_only, WS_EX_CLIENTEDGE, {34, 130, 659, 156}},
        {L"Button",
         L"Choose texture pack folder...",
         choose_pack_command,
         false,
         push,
         0,
         {34, 170, 274, 200}},
        {L"Button",
         L"Enable selected texture pack",
         enable_pack_command,
         false,
         check,
         0,
         {34, 215, 614, 240}},
        {L"Button", L"Validate pack", validate_pack_command, false, push, 0, {34, 255, 194, 285}},
        {L"Static", first_status, 0, false, WS_CHILD, 0, {34, 305, 664, 360}},
        {L"Button", L"Updates", updates_command, true, push, 0, {34, 410, 174, 444}},
        {L"Button",
         L"Play",
         play_command,
         true,
         tab_stop | BS_DEFPUSHBUTTON,
         0,
         {475, 410, 580, 444}},
        {L"Button", L"Close", close_command, true, push, 0, {595, 410, 700, 444}},
    };
    return expected;
}

std::string describe(const RECT& area) {
    return "(" + std::to_string(area.left) + ", " + std::to_string(area.top) + ") to (" +
           std::to_string(area.right) + ", " + std::to_string(area.bottom) + ")";
}

bool overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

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
    bool focus_on_a_control = false;
    bool mods_after_second_f4 = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        caption = gui::window_text(window);
        GetWindowRect(window, &frame);
        style = GetWindowLongPtrW(window, GWL_STYLE);
        controls = read_controls(window);
        shown_folder = folder_text(window);
        box_ticked = pack_box_ticked(window);
        const HWND tabs = gui::child_with_id(window, tab);
        first_tab = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);

        gui::key(window, VK_ESCAPE);
        open_after_escape =
            gui::wait_for_posted_messages(window) && IsWindow(window) && !mods_page_shown(window);

        gui::key(window, VK_F4);
        mods_after_f4 = gui::eventually([&] { return mods_page_shown(window); }) &&
                        SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1;

        RECT item{};
        SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(tabs, WM_LBUTTONUP, 0, at);
        play_after_tab_click = gui::eventually([&] { return !mods_page_shown(window); }) &&
                               SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 0;

        // F4 goes to the control that has the focus, and still opens the Mods page.
        gui::key(window, VK_TAB);
        HWND focus = nullptr;
        focus_on_a_control =
            gui::eventually([&] { return GetParent(focus = focused_window(window)) == window; });
        gui::key(focus, VK_F4);
        mods_after_second_f4 = gui::eventually([&] { return mods_page_shown(window); });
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
    const std::vector<control_seen>& expected = expected_controls();
    const HGDIOBJ stock_font = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(_wcsicmp(controls[i].class_name.c_str(), expected[i].class_name.c_str()), 0)
            << testing::PrintToString(controls[i].class_name);
        EXPECT_EQ(controls[i].text, expected[i].text);
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_EQ(controls[i].visible, expected[i].visible);
        EXPECT_EQ(controls[i].style, expected[i].style);
        EXPECT_EQ(controls[i].extended_style, expected[i].extended_style);
        EXPECT_TRUE(EqualRect(&controls[i].area, &expected[i].area) != FALSE)
            << describe(controls[i].area);
        EXPECT_EQ(controls[i].font, stock_font);
    }
    EXPECT_EQ(shown_folder, L"Q:/Packs/Mine");
    EXPECT_TRUE(box_ticked);
    EXPECT_EQ(first_tab, 0);
    EXPECT_TRUE(open_after_escape);
    EXPECT_TRUE(mods_after_f4);
    EXPECT_TRUE(play_after_tab_click);
    EXPECT_TRUE(focus_on_a_control);
    EXPECT_TRUE(mods_after_second_f4);

    EXPECT_FALSE(result.played);
    EXPECT_TRUE(result.chosen.enabled);
    EXPECT_EQ(result.chosen.folder.native(), L"Q:/Packs/Mine");
    EXPECT_EQ(read_file(settings_file_), settings);
}

// What a whole window needs of one control, measured in this process while its font exists.
struct control_fit {
    control_seen control;
    font_seen font;
    RECT client; // the control's own client area
    SIZE text;   // the text as the control lays it out: wrapped for a Static, else one line
};

struct layout_seen {
    UINT dpi = 0;
    RECT client{};
    RECT tab_page{}; // the tab control's display area, in the window's client area
    std::vector<control_fit> controls;
};

SIZE text_extent(HGDIOBJ font, const std::wstring& text, int width, bool wrapped) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    const std::wstring shown = text.empty() ? L"Ag" : text;
    RECT area{0, 0, width, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &area,
              DT_CALCRECT | DT_EXPANDTABS | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return {area.right - area.left, area.bottom - area.top};
}

layout_seen read_layout(HWND window) {
    layout_seen layout;
    layout.dpi = GetDpiForWindow(window);
    GetClientRect(window, &layout.client);
    for (const HWND control : controls_of(window)) {
        control_fit fit{see(window, control), {}, {}, {}};
        fit.font = font_of(fit.control.font);
        GetClientRect(control, &fit.client);
        fit.text = text_extent(fit.control.font, fit.control.text, fit.client.right,
                               _wcsicmp(fit.control.class_name.c_str(), L"Static") == 0);
        layout.controls.push_back(fit);
    }
    if (!layout.controls.empty()) {
        layout.tab_page = layout.controls.front().control.area;
        SendMessageW(gui::child_with_id(window, tab), TCM_ADJUSTRECT, FALSE,
                     reinterpret_cast<LPARAM>(&layout.tab_page));
    }
    return layout;
}

// Every control inside the client area, on the tab's page when it is drawn on the tab at
// 96 DPI, overlapping no control it does not overlap at 96 DPI, its text shown whole, in
// the stock font's face at the height of this scale.
void expect_whole(const layout_seen& layout, UINT dpi) {
    const std::vector<control_seen>& expected = expected_controls();
    ASSERT_EQ(layout.controls.size(), expected.size());
    const font_seen stock = font_of(GetStockObject(DEFAULT_GUI_FONT));
    const LONG font_height =
        MulDiv(stock.height, static_cast<int>(dpi), static_cast<int>(GetDpiForSystem()));
    const int button_margin = MulDiv(20, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const control_fit& fit = layout.controls[i];
        const RECT& area = fit.control.area;
        EXPECT_TRUE(inside(area, layout.client))
            << describe(area) << " in " << describe(layout.client);
        if (i > 0 && inside(expected[i].area, expected.front().area)) {
            EXPECT_TRUE(inside(area, layout.tab_page))
                << describe(area) << " on " << describe(layout.tab_page);
        }
        for (std::size_t j = i + 1; j < expected.size(); ++j) {
            if (!overlap(expected[i].area, expected[j].area)) {
                EXPECT_FALSE(overlap(area, layout.controls[j].control.area))
                    << "control " << j + 1 << ": " << describe(area) << " and "
                    << describe(layout.controls[j].control.area);
            }
        }
        const std::wstring& kind = expected[i].class_name;
        if (kind == L"Static") {
            EXPECT_LE(fit.text.cx, fit.client.right);
            EXPECT_LE(fit.text.cy, fit.client.bottom);
        } else if (kind == L"Button") {
            EXPECT_LE(fit.text.cx + button_margin, fit.client.right);
            EXPECT_LE(fit.text.cy, fit.client.bottom);
        } else if (kind == L"Edit") {
            EXPECT_LE(fit.text.cy, fit.client.bottom);
        }
        EXPECT_EQ(fit.font.face, stock.face);
        EXPECT_EQ(fit.font.height, font_height);
    }
}

// At the prefix's display scale; the next test runs it again at 150 % and 200 %.
TEST_F(play_mods_window_test, whole_at_the_display_scale) {
    layout_seen layout;
    run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        layout = read_layout(window);
        gui::press_child(window, close);
        gui::wait_until_gone(window);
    });
    if (const char* wanted = std::getenv("ZARO_TEST_DPI")) {
        EXPECT_EQ(layout.dpi, std::stoul(wanted));
    }
    expect_whole(layout, layout.dpi);
}

// The prefix's display scale for programs started from now on; the previous value (or its
// absence) is put back at the end.
class display_scale_setting {
public:
    explicit display_scale_setting(DWORD dpi) {
        DWORD size = sizeof previous_;
        had_value_ = RegGetValueW(HKEY_CURRENT_USER, desktop_key, value_name, RRF_RT_REG_DWORD,
                                  nullptr, &previous_, &size) == ERROR_SUCCESS;
        applied_ = set(dpi);
    }
    display_scale_setting(const display_scale_setting&) = delete;
    display_scale_setting& operator=(const display_scale_setting&) = delete;
    ~display_scale_setting() {
        if (had_value_) {
            set(previous_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, desktop_key, value_name);
        }
    }
    bool applied() const { return applied_; }

private:
    static constexpr wchar_t desktop_key[] = L"Control Panel\\Desktop";
    static constexpr wchar_t value_name[] = L"LogPixels";

    static bool set(DWORD dpi) {
        return RegSetKeyValueW(HKEY_CURRENT_USER, desktop_key, value_name, REG_DWORD, &dpi,
                               sizeof dpi) == ERROR_SUCCESS;
    }

    DWORD previous_ = 0;
    bool had_value_ = false;
    bool applied_ = false;
};

// The display scale is read when a program starts, so each scale gets a run of its own.
TEST_F(play_mods_window_test, whole_at_150_and_200_percent) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    for (const DWORD dpi : {144u, 192u}) {
        SCOPED_TRACE(dpi);
        process_result result;
        {
            const display_scale_setting scale(dpi);
            ASSERT_TRUE(scale.applied());
            process_options options;
            options.arguments = {L"--gtest_filter=play_mods_window_test.whole_at_the_display_scale",
                                 L"--gtest_color=no"};
            options.environment[L"ZARO_TEST_DPI"] = std::to_wstring(dpi);
            result = run_process(self, options);
        }
        // A filter that matched nothing would pass too: the one test must have run.
        EXPECT_TRUE(result.exit_code == 0 &&
                    result.standard_output.find("[  PASSED  ] 1 test.") != std::string::npos)
            << result.standard_output << result.standard_error;
    }
}

// A move to a display of another scale: the window takes the suggested rectangle, the
// controls and their font follow the new scale, and a move back restores the 96-DPI look.
TEST_F(play_mods_window_test, follows_a_move_to_a_display_of_another_scale) {
    const UINT moved_dpi = 144;
    RECT suggested{}, frame_after_move{}, frame_after_return{}, opened{};
    layout_seen after_move;
    std::vector<control_seen> after_return;
    HGDIOBJ scaled_font = nullptr;
    bool scaled_font_freed = false;
    run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        GetWindowRect(window, &opened);
        RECT client{};
        GetClientRect(window, &client);
        suggested = {0, 0, MulDiv(client.right, moved_dpi, USER_DEFAULT_SCREEN_DPI),
                     MulDiv(client.bottom, moved_dpi, USER_DEFAULT_SCREEN_DPI)};
        AdjustWindowRectExForDpi(
            &suggested, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
            static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), moved_dpi);
        OffsetRect(&suggested, opened.left + 40 - suggested.left, opened.top + 30 - suggested.top);
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(moved_dpi, moved_dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        GetWindowRect(window, &frame_after_move);
        after_move = read_layout(window);
        scaled_font = after_move.controls.empty() ? nullptr : after_move.controls[0].control.font;

        SendMessageW(window, WM_DPICHANGED,
                     MAKEWPARAM(USER_DEFAULT_SCREEN_DPI, USER_DEFAULT_SCREEN_DPI),
                     reinterpret_cast<LPARAM>(&opened));
        GetWindowRect(window, &frame_after_return);
        after_return = read_controls(window);
        scaled_font_freed = GetObjectType(scaled_font) == 0;
        gui::press_child(window, close);
        gui::wait_until_gone(window);
    });
    EXPECT_TRUE(EqualRect(&frame_after_move, &suggested) != FALSE) << describe(frame_after_move);
    expect_whole(after_move, moved_dpi);
    const std::vector<control_seen>& expected = expected_controls();
    ASSERT_EQ(after_move.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const RECT& at_96 = expected[i].area;
        const auto scale = [&](LONG pixels) {
            return MulDiv(pixels, moved_dpi, USER_DEFAULT_SCREEN_DPI);
        };
        const RECT moved{scale(at_96.left), scale(at_96.top),
                         scale(at_96.left) + scale(at_96.right - at_96.left),
                         scale(at_96.top) + scale(at_96.bottom - at_96.top)};
        EXPECT_TRUE(EqualRect(&after_move.controls[i].control.area, &moved) != FALSE)
            << describe(after_move.controls[i].control.area);
    }

    EXPECT_TRUE(EqualRect(&frame_after_return, &opened) != FALSE) << describe(frame_after_return);
    ASSERT_EQ(after_return.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(EqualRect(&after_return[i].area, &expected[i].area) != FALSE)
            << describe(after_return[i].area);
        EXPECT_EQ(after_return[i].font, GetStockObject(DEFAULT_GUI_FONT));
    }
    EXPECT_NE(scaled_font, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(scaled_font_freed);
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
            gone = gui::wait_until_gone(window);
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
        gui::eventually([&] { return status_text(window) == verified; });
        status_after_choose = status_text(window);
        folder_after_choose = folder_text(window);
        ticked_after_choose = pack_box_ticked(window);
        written_before_play = fs::exists(settings_file_);

        gui::press_child(window, validate);
        gui::eventually([&] { return status_text(window) != verified; });
        status_after_validate = status_text(window);

        gui::press_child(window, play);
        gone = gui::wait_until_gone(window);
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

// Packs named with a network or extended-length root, loaded from the settings (Wine's
// folder picker takes no such path), in the form written by hand and in the form that Play
// saves (slashes): one inside the application folder is refused like its plain form; the
// others, with their texture in a subfolder, are verified.
TEST_F(play_mods_window_test, packs_with_network_and_extended_length_roots) {
    const fs::path inside = application_ / L"packs" / L"x";
    write_texture_pack(inside);
    const fs::path nested = root_.path() / L"nested";
    write_texture_pack(nested, "textures/a.png");
    const temporary_folder shared(L"network-pack", network_share());
    write_texture_pack(shared.path(), "textures/a.png");
    const wchar_t* const outside = L"Keep the external pack outside the application and "
                                   L"player-data folders.";
    const struct {
        std::wstring folder;
        const wchar_t* refusal; // null: verified
    } cases[] = {
        {L"\\\\?\\" + inside.native(), outside}, {L"//?/" + inside.generic_wstring(), outside},
        {L"\\\\?\\" + nested.native(), nullptr}, {L"//?/" + nested.generic_wstring(), nullptr},
        {shared.path().native(), nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.folder));
        write_settings(
            nlohmann::json{{"schema", 1}, {"enabled", true}, {"folder", wide_to_utf8(row.folder)}}
                .dump());
        gui::message_box refused;
        std::wstring status;
        const window_result result = run_driven(application_, player_data_, [&] {
            const HWND window = play_mods_window();
            gui::key(window, VK_F4);
            gui::press_child(window, validate);
            if (row.refusal != nullptr) {
                refused = answer_box(error_caption);
            } else {
                gui::eventually([&] { return status_text(window) != first_status; });
            }
            status = status_text(window);
            gui::press_child(window, close);
            gui::wait_until_gone(window);
        });
        if (row.refusal != nullptr) {
            ASSERT_NE(refused.window, nullptr);
            EXPECT_EQ(refused.text, row.refusal);
            EXPECT_EQ(status, first_status);
        } else {
            EXPECT_EQ(status, L"Verified 3 runtime-hash mappings. Visual compatibility still "
                              L"requires in-game testing.");
        }
        EXPECT_FALSE(result.played);
    }
}

TEST_F(play_mods_window_test, failed_commands_show_the_error_box_and_keep_the_window) {
    // A syntax error quotes the raw byte it stopped at, which is not UTF-8 on its own.
    const fs::path broken_pack = root_.path() / L"broken";
    fs::create_directories(broken_pack);
    write_file(broken_pack / L"rt64.json", "{\"configuration\": \xFF}");

    gui::message_box validate_off, validate_empty, play_empty, choose_broken;
    HWND window_seen = nullptr;
    HWND owners[4] = {};
    bool cancelled = false;
    gui::message_box after_cancel;
    std::wstring status_after, folder_after;
    bool ticked_after = false;
    bool open_after = false;
    const window_result result = run_driven(application_, player_data_, [&] {
        const HWND window = play_mods_window();
        window_seen = window;
        gui::key(window, VK_F4);
        gui::press_child(window, validate);
        validate_off = answer_box(error_caption, &owners[0]);

        gui::press_child(window, enable); // ticked by hand, no folder was ever chosen
        gui::eventually([&] { return pack_box_ticked(window); });
        gui::press_child(window, validate);
        validate_empty = answer_box(error_caption, &owners[1]);
        gui::press_child(window, play);
        play_empty = answer_box(error_caption, &owners[2]);

        pick_pack_folder(this_process(), window, broken_pack);
        choose_broken = answer_box(error_caption, &owners[3]);

        cancelled = pick_pack_folder(this_process(), window, {});
        // Once the window's thread takes messages again, a box would be up and the window,
        // its owner, disabled.
        gui::wait_for_posted_messages(window);
        if (!IsWindowEnabled(window)) {
            after_cancel = gui::wait_for_message_box(this_process(), error_caption);
        }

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
        HWND owner;
        std::wstring text;
    } boxes[] = {
        {"validate with the box clear", validate_off, owners[0],
         L"Enable a selected pack to validate it."},
        {"validate without a folder", validate_empty, owners[1],
         L"Choose an existing absolute texture pack folder."},
        {"play without a folder", play_empty, owners[2],
         L"Choose an existing absolute texture pack folder."},
    };
    for (const auto& row : boxes) {
        SCOPED_TRACE(row.label);
        ASSERT_NE(row.box.window, nullptr);
        EXPECT_EQ(row.box.text, row.text);
        EXPECT_EQ(row.box.icon, gui::box_icon::error);
        EXPECT_EQ(row.owner, window_seen);
    }
    ASSERT_NE(choose_broken.window, nullptr);
    EXPECT_EQ(owners[3], window_seen);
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
        gui::eventually([&] { return pack_box_ticked(window); });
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
        gui::eventually([&] { return !pack_box_ticked(window); });
        gui::press_child(window, play);
        gone = gui::wait_until_gone(window);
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
