#include "support/gui_driver.h"

#include <dlgs.h>

#include <atomic>
#include <optional>

namespace zaro::test::gui {
namespace {

// The controls of a message box: Wine shows its icon in this Static, and its text, as
// Windows does, in one with the id 0xFFFF.
constexpr int box_icon_id = stc1;
constexpr int box_text_id = 0xFFFF;

// Carries the wanted process id into the EnumWindows callback and the matches back out. It can
// live on the caller's stack because EnumWindows makes all its callbacks before it returns.
struct search {
    DWORD process_id;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_top_level(HWND window, LPARAM context) {
    auto* state = reinterpret_cast<search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == state->process_id && IsWindowVisible(window)) {
        state->found.push_back(window);
    }
    // FALSE would end the enumeration at this window and lose the ones after it.
    return TRUE;
}

BOOL CALLBACK collect_child(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

// The 32-bit pixels of a bitmap selected in a DC, row by row.
std::vector<COLORREF> dc_pixels(HDC dc, int width, int height) {
    // Pixel (x, y) lands at index y * width + x, so two bitmaps of one size can be compared index
    // by index.
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(GetPixel(dc, x, y));
        }
    }
    return pixels;
}

// Icons are objects of the process that loaded them, so another process's icon is
// recognised by its pixels on the screen, against the system icons drawn here. Nothing
// while the icon's place is still blank: the box has not painted it yet.
std::optional<box_icon> icon_kind(HWND box) {
    const HWND icon_control = GetDlgItem(box, box_icon_id);
    if (icon_control == nullptr || !IsWindowVisible(icon_control)) {
        return box_icon::none; // a box without an icon hides the icon's control
    }
    RECT area{};
    GetClientRect(icon_control, &area);
    const int width = area.right;
    const int height = area.bottom;
    if (width <= 0 || height <= 0) {
        return box_icon::none;
    }
    POINT origin{0, 0};
    ClientToScreen(icon_control, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    const std::vector<COLORREF> shown = dc_pixels(memory, width, height);
    const COLORREF background = shown.front();

    const struct {
        LPCWSTR id;
        box_icon kind;
    } known[] = {{IDI_ERROR, box_icon::error},
                 {IDI_WARNING, box_icon::warning},
                 {IDI_INFORMATION, box_icon::information},
                 {IDI_QUESTION, box_icon::question}};
    box_icon best = box_icon::unknown;
    std::size_t best_mismatches = shown.size() / 4; // a match differs in few pixels
    for (const auto& entry : known) {
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(memory, &area, brush);
        DeleteObject(brush);
        DrawIconEx(memory, 0, 0, LoadIconW(nullptr, entry.id), 0, 0, 0, nullptr, DI_NORMAL);
        const std::vector<COLORREF> drawn = dc_pixels(memory, width, height);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            mismatches += shown[i] != drawn[i] ? 1 : 0;
        }
        if (mismatches < best_mismatches) {
            best_mismatches = mismatches;
            best = entry.kind;
        }
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    bool blank = true;
    for (const COLORREF pixel : shown) {
        blank = blank && pixel == background;
    }
    if (blank) {
        return std::nullopt;
    }
    return best;
}

// The mark that wait_for_posted_messages posts behind the input, and whether its window's
// thread has taken it from its queue.
constexpr WPARAM posted_mark = 0x5A4D;
std::atomic<bool> posted_mark_taken{false};

LRESULT CALLBACK note_posted_mark(int code, WPARAM removed, LPARAM message) {
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && taken->message == WM_NULL &&
        taken->wParam == posted_mark) {
        posted_mark_taken = true;
    }
    return CallNextHookEx(nullptr, code, removed, message);
}

} // namespace

std::vector<HWND> top_level_windows(DWORD process_id) {
    search state{process_id, {}};
    EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

HWND find_window(DWORD process_id, std::wstring_view class_name, std::wstring_view caption) {
    for (const HWND window : top_level_windows(process_id)) {
        if ((class_name.empty() || window_class(window) == class_name) &&
            (caption.empty() || window_text(window) == caption)) {
            return window;
        }
    }
    return nullptr;
}

HWND wait_for_window(DWORD process_id, std::wstring_view class_name, std::wstring_view caption,
                     DWORD timeout_ms) {
    HWND window = nullptr;
    // The assignment inside the condition keeps the handle of the last attempt, so running out of
    // time leaves null.
    eventually([&] { return (window = find_window(process_id, class_name, caption)) != nullptr; },
               timeout_ms);
    return window;
}

bool wait_until_gone(HWND window, DWORD timeout_ms) {
    return eventually([&] { return !IsWindow(window); }, timeout_ms);
}

std::wstring window_text(HWND window) {
    // WM_GETTEXT is marshalled across processes, unlike GetWindowTextW for other
    // processes' controls.
    const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT counts the terminator in the buffer size but not in its result: a text of 5
    // characters needs 6 here and is cut back to 5 below.
    std::wstring text(length + 1, L'\0');
    const auto copied =
        static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                              reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied);
    return text;
}

std::wstring window_class(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

int control_id(HWND window) {
    return GetDlgCtrlID(window);
}

std::vector<HWND> descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(window, collect_child, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND child_with_id(HWND window, int id) {
    // Nested children are searched as well, unlike with GetDlgItem, and the first one enumerated
    // wins when an id occurs twice.
    for (const HWND child : descendants(window)) {
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
    }
    return nullptr;
}

HWND control(HWND window, std::wstring_view class_name, int id) {
    for (const HWND child : descendants(window)) {
        if (GetDlgCtrlID(child) == id && window_class(child) == class_name) {
            return child;
        }
    }
    return nullptr;
}

message_box read_message_box(HWND box) {
    message_box contents;
    contents.window = box;
    contents.caption = window_text(box);
    if (const HWND text = GetDlgItem(box, box_text_id)) {
        contents.text = window_text(text);
    }
    // The screen shows the icon some time after the box is shown, and may show it half drawn:
    // the icon counts once it is recognised twice in a row.
    std::optional<box_icon> previous;
    eventually([&] {
        const std::optional<box_icon> seen = icon_kind(box);
        const bool settled =
            seen == box_icon::none || (seen != box_icon::unknown && seen && seen == previous);
        previous = seen;
        return settled;
    });
    contents.icon = previous.value_or(box_icon::none);
    return contents;
}

message_box wait_for_message_box(DWORD process_id, std::wstring_view caption, DWORD timeout_ms) {
    const HWND box = wait_for_window(process_id, dialog_class, caption, timeout_ms);
    if (box == nullptr) {
        return {};
    }
    return read_message_box(box);
}

bool wait_for_posted_messages(HWND window, DWORD timeout_ms) {
    posted_mark_taken = false;
    // A hook without a module is allowed on the threads of this process only.
    const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, note_posted_mark, nullptr,
                                         GetWindowThreadProcessId(window, nullptr));
    if (hook == nullptr) {
        return false;
    }
    const bool taken = PostMessageW(window, WM_NULL, posted_mark, 0) &&
                       eventually([] { return posted_mark_taken.load(); }, timeout_ms);
    UnhookWindowsHookEx(hook);
    return taken;
}

void press(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

void press_child(HWND window, int id) {
    if (const HWND button = child_with_id(window, id)) {
        press(button);
    }
}

void close(HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
}

void key(HWND window, WORD virtual_key) {
    const UINT scan = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and bits 16 to 23 hold the scan code. Bits 30 and 31 mark a
    // release: Enter, scan code 0x1C, gives 0x001C0001 down and 0xC01C0001 up.
    PostMessageW(window, WM_KEYDOWN, virtual_key, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(window, WM_KEYUP, virtual_key,
                 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
}

void system_key(HWND window, WORD virtual_key) {
    const UINT scan = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
    // Bit 29 says that Alt is held: F4, scan code 0x3E, gives 0x203E0001 down and 0xE03E0001 up.
    // No key message for Alt itself is posted.
    const LPARAM alt_down = LPARAM{1} << 29;
    PostMessageW(window, WM_SYSKEYDOWN, virtual_key,
                 1 | (static_cast<LPARAM>(scan) << 16) | alt_down);
    PostMessageW(window, WM_SYSKEYUP, virtual_key,
                 1 | (static_cast<LPARAM>(scan) << 16) | alt_down | (LPARAM{3} << 30));
}

void set_text(HWND window, std::wstring_view text) {
    // A view need not end in a null, which WM_SETTEXT requires. Sending instead of posting keeps
    // the copy alive until the window has taken the text.
    const std::wstring copy(text);
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

} // namespace zaro::test::gui
