#include "playmods/play_mods_window.h"

#include "editions/edition.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"
#include "playmods/play_mods_commands.h"
#include "playmods/play_mods_control_ids.h"
#include "startup/process_state.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <utility>

namespace zaro {
namespace {

// A control marked none joins neither page list, so it stays visible whichever tab is selected, as
// the tab control and the bottom buttons do.
enum class page { none, play, mods };

// Names the state field that receives the control's handle; nothing is for controls that are not
// reached through a field of their own.
enum class stored_as { nothing, tab_control, folder_edit, enable_checkbox, status_label };

struct control_layout {
    const wchar_t* class_name;
    // Null selects the edition's title in create_controls; an empty string is used as it is.
    const wchar_t* text;
    // Comes back as the low word of wparam in WM_COMMAND; labels and other controls without a
    // command use 0.
    int id;
    DWORD style;
    DWORD extended_style;
    int x, y, width, height;
    page on_page;
    stored_as stored;
};

// Each control starts visible, so create_controls has to finish with show_page to hide the Mods
// page.
constexpr DWORD child = WS_CHILD | WS_VISIBLE;
// IsDialogMessageW moves the focus between controls with this style when Tab is pressed.
constexpr DWORD tab_stop = child | WS_TABSTOP;

inline constexpr const wchar_t* play_page_text =
    L"Your own supported ROM is required. Existing saves, controllers and graphics settings are "
    L"retained.\n\nUse Mods (F4) to choose a compatible external RT64 texture pack. Shipped game "
    L"files remain verified and unchanged.";
inline constexpr const wchar_t* play_page_notes =
    L"Texture changes apply when you press Play. Close the game before switching packs.\nOnly "
    L"one external pack can be active at a time; disable it to use this edition's built-in "
    L"textures.";
inline constexpr const wchar_t* mods_page_text =
    L"External texture mods \u2014 RT64 configuration 3 / hash version 5\nMapped PNG/DDS files "
    L"must use real Zaro runtime hashes. Arbitrary gameplay code, DLLs and scripts are "
    L"unsupported.";
inline constexpr const wchar_t* first_status_text =
    L"Changes are saved when you press Play. Disable the pack to return to built-in textures.";

// The second control's text is the edition's title; it is filled in when the controls are made.
const control_layout controls[] = {
    {WC_TABCONTROLW, L"", tab_control_id, tab_stop, 0, 14, 12, 690, 380, page::none,
     stored_as::tab_control},
    {L"STATIC", nullptr, 0, child, 0, 34, 58, 640, 28, page::play, stored_as::nothing},
    {L"STATIC", play_page_text, 0, child, 0, 34, 100, 630, 95, page::play, stored_as::nothing},
    {L"STATIC", play_page_notes, 0, child, 0, 34, 215, 630, 60, page::play, stored_as::nothing},
    {L"STATIC", mods_page_text, 0, child, 0, 34, 58, 630, 55, page::mods, stored_as::nothing},
    {L"EDIT", L"", 0, child | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 34, 130, 625, 26,
     page::mods, stored_as::folder_edit},
    {L"BUTTON", L"Choose texture pack folder...", choose_pack_command, tab_stop | BS_PUSHBUTTON, 0,
     34, 170, 240, 30, page::mods, stored_as::nothing},
    {L"BUTTON", L"Enable selected texture pack", enable_pack_command, tab_stop | BS_AUTOCHECKBOX, 0,
     34, 215, 580, 25, page::mods, stored_as::enable_checkbox},
    {L"BUTTON", L"Validate pack", validate_pack_command, tab_stop | BS_PUSHBUTTON, 0, 34, 255, 160,
     30, page::mods, stored_as::nothing},
    {L"STATIC", first_status_text, 0, child, 0, 34, 305, 630, 55, page::mods,
     stored_as::status_label},
    {L"BUTTON", L"Updates", updates_command, tab_stop | BS_PUSHBUTTON, 0, 34, 410, 140, 34,
     page::none, stored_as::nothing},
    {L"BUTTON", L"Play", play_command, tab_stop | BS_DEFPUSHBUTTON, 0, 475, 410, 105, 34,
     page::none, stored_as::nothing},
    {L"BUTTON", L"Close", close_command, tab_stop | BS_PUSHBUTTON, 0, 595, 410, 105, 34, page::none,
     stored_as::nothing},
};

void show_all(const std::vector<HWND>& windows, bool visible) {
    for (const HWND window : windows) {
        ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
    }
}

// selected is the zero-based tab index. TCM_GETCURSEL gives -1 when no tab is selected, and that
// hides both pages.
void show_page(const play_mods_window_state& state, LRESULT selected) {
    show_all(state.play_page_controls, selected == 0);
    show_all(state.mods_page_controls, selected == 1);
}

void insert_tab(HWND tab_control, int index, const wchar_t* text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure also serves for reading text back, hence its non-const pointer; an insertion
    // only reads the string.
    item.pszText = const_cast<wchar_t*>(text);
    SendMessageW(tab_control, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// The layout's pixels are those of a 96-DPI display; other scales multiply them.
int scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

UINT window_dpi(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD window_extended_style = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
constexpr SIZE window_size_at_96_dpi{735, 495};

// The outer size at this scale: the client area that the 96-DPI size leaves inside the
// 96-DPI frame, scaled, inside the frame of this scale (whose caption grows differently).
SIZE window_size(UINT dpi) {
    RECT frame_96{};
    AdjustWindowRectExForDpi(&frame_96, window_style, FALSE, window_extended_style,
                             USER_DEFAULT_SCREEN_DPI);
    RECT area{0, 0, scaled(window_size_at_96_dpi.cx - (frame_96.right - frame_96.left), dpi),
              scaled(window_size_at_96_dpi.cy - (frame_96.bottom - frame_96.top), dpi)};
    AdjustWindowRectExForDpi(&area, window_style, FALSE, window_extended_style, dpi);
    return {area.right - area.left, area.bottom - area.top};
}

// The stock GUI font is made for the system's scale; at another one the controls get the
// same face at the scaled height, made here and kept in the state until replaced.
HGDIOBJ font_for(UINT dpi, unique_gdi_object& scaled_font) {
    const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    const UINT system_dpi = GetDpiForSystem();
    LOGFONTW face{};
    if (dpi == system_dpi || GetObjectW(stock, sizeof face, &face) != sizeof face) {
        scaled_font.reset();
        return stock;
    }
    face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi));
    unique_gdi_object made(CreateFontIndirectW(&face));
    if (!made) {
        scaled_font.reset();
        return stock;
    }
    scaled_font = std::move(made);
    return scaled_font.get();
}

// The tab control pads its labels by a fixed 6 by 3 pixels, which would leave them cramped
// on a larger scale; the padding grows with the scale like the rest.
void scale_tab_padding(HWND tab_control, UINT dpi) {
    SendMessageW(tab_control, TCM_SETPADDING, 0, MAKELPARAM(scaled(6, dpi), scaled(3, dpi)));
}

void create_controls(HWND window, play_mods_window_state& state) {
    const std::wstring title(this_edition().play_page_title);
    const UINT dpi = window_dpi(window);
    const HGDIOBJ font = font_for(dpi, state.scaled_font);
    for (const control_layout& layout : controls) {
        const wchar_t* text = layout.text != nullptr ? layout.text : title.c_str();
        const HWND control = CreateWindowExW(
            layout.extended_style, layout.class_name, text, layout.style, scaled(layout.x, dpi),
            scaled(layout.y, dpi), scaled(layout.width, dpi), scaled(layout.height, dpi), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), app_instance, nullptr);
        if (layout.stored == stored_as::tab_control && dpi != USER_DEFAULT_SCREEN_DPI) {
            scale_tab_padding(control, dpi);
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        state.controls.push_back(control);
        switch (layout.stored) {
        case stored_as::tab_control:
            state.tab_control = control;
            insert_tab(control, 0, L"Play");
            insert_tab(control, 1, L"Mods");
            break;
        case stored_as::folder_edit:
            state.folder_edit = control;
            break;
        case stored_as::enable_checkbox:
            state.enable_checkbox = control;
            break;
        case stored_as::status_label:
            state.status_label = control;
            break;
        case stored_as::nothing:
            break;
        }
        if (layout.on_page == page::play) {
            state.play_page_controls.push_back(control);
        } else if (layout.on_page == page::mods) {
            state.mods_page_controls.push_back(control);
        }
    }
    refresh_mods_controls(state);
    SendMessageW(state.tab_control, TCM_SETCURSEL, 0, 0);
    show_page(state, 0);
}

// The window moved to a display of another scale: the controls and their font follow it,
// and the window takes the rectangle the system suggests.
void rescale(HWND window, play_mods_window_state& state, UINT dpi, const RECT& suggested) {
    unique_gdi_object previous_font = std::move(state.scaled_font);
    const HGDIOBJ font = font_for(dpi, state.scaled_font);
    for (std::size_t i = 0; i < state.controls.size() && i < std::size(controls); ++i) {
        const control_layout& layout = controls[i];
        SetWindowPos(state.controls[i], nullptr, scaled(layout.x, dpi), scaled(layout.y, dpi),
                     scaled(layout.width, dpi), scaled(layout.height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (layout.stored == stored_as::tab_control) {
            scale_tab_padding(state.controls[i], dpi);
        }
        SendMessageW(state.controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A failed load does not stop the launcher: it goes on with default settings after a warning. The
// box has no owner because the window does not exist yet.
void load_settings_or_warn(play_mods_window_state& state) {
    try {
        state.settings = load_mods_settings(state.player_data_folder / mods_settings_file_name);
    } catch (const std::exception& error) {
        state.settings = {};
        const std::wstring text = utf8_to_display_text(error.what());
        MessageBoxW(nullptr, text.c_str(), mods_settings_load_warning_caption,
                    MB_OK | MB_ICONWARNING);
    }
}

void register_window_class() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = play_mods_window_proc;
    window_class.hInstance = app_instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be given as a system colour index plus one.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = play_mods_window_class;
    // Fails harmlessly when a previous window of this process registered the class.
    RegisterClassW(&window_class);
}

// No quit message is needed to end the loop: once a handled message has destroyed the window, the
// IsWindow test fails. The window can still exist on return, and the caller deals with that.
void run_message_loop(HWND window, play_mods_window_state& state) {
    MSG message{};
    while (IsWindow(window)) {
        // Despite its type the result has three cases: 0 for WM_QUIT, -1 for a failure, anything
        // else for a message. A plain truth test would treat -1 as a message.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            return;
        }
        // Caught before dispatch, so F4 works whichever control has the focus. Alt+F4 arrives as
        // WM_SYSKEYDOWN and still closes the window.
        if (message.message == WM_KEYDOWN && message.wParam == VK_F4) {
            SendMessageW(state.tab_control, TCM_SETCURSEL, 1, 0);
            show_page(state, 1);
            continue;
        }
        // A true result means the message has already been processed, and dispatching it again
        // would handle it twice.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

} // namespace

bool run_play_mods_window(const std::filesystem::path& app_folder,
                          const std::filesystem::path& data_folder, mods_settings& chosen) {
    INITCOMMONCONTROLSEX common_controls{sizeof(INITCOMMONCONTROLSEX),
                                         ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&common_controls)) {
        throw user_error(cannot_initialize_tabs_error);
    }
    play_mods_window_state state{};
    state.application_folder = app_folder;
    state.player_data_folder = data_folder;
    load_settings_or_warn(state);
    register_window_class();
    const HWND window =
        CreateWindowExW(window_extended_style, play_mods_window_class, play_mods_window_title,
                        window_style, CW_USEDEFAULT, CW_USEDEFAULT, window_size_at_96_dpi.cx,
                        window_size_at_96_dpi.cy, nullptr, nullptr, app_instance, &state);
    if (window == nullptr) {
        throw user_error(cannot_open_play_mods_window_error);
    }
    // Its scale is known once it exists, on the display the system chose for it.
    const UINT dpi = window_dpi(window);
    if (dpi != USER_DEFAULT_SCREEN_DPI) {
        const SIZE size = window_size(dpi);
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window, SW_SHOW);
    run_message_loop(window, state);
    if (IsWindow(window)) {
        // A quit message or a failed retrieval ended the loop: detach the state first, so
        // that the procedure cannot reach it once this call has returned.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    assign_mods_settings(chosen, state.settings);
    return state.play_requested;
}

LRESULT CALLBACK play_mods_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state =
        reinterpret_cast<play_mods_window_state*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        state = static_cast<play_mods_window_state*>(
            reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    if (state == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    switch (message) {
    case WM_CREATE:
        try {
            create_controls(window, *state);
        } catch (const std::exception&) {
            return -1; // CreateWindowExW then fails and reports it.
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DPICHANGED:
        rescale(window, *state, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->hwndFrom == state->tab_control && header->code == TCN_SELCHANGE) {
            show_page(*state, SendMessageW(state->tab_control, TCM_GETCURSEL, 0, 0));
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        if (handle_play_mods_command(window, *state, LOWORD(wparam))) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zaro
