#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Drives the windows of another process (or of another thread of this one) the way a
// player would: find a window, read its texts, press its buttons, type into it.
// Windows are always looked up by the id of the process that owns them, because
// tests that run side by side share one desktop.
namespace zaro::test::gui {

inline constexpr DWORD default_timeout_ms = 30000;
inline constexpr wchar_t dialog_class[] = L"#32770";

// A visible top-level window of the process whose class and caption match; an empty
// text matches anything. Null when there is none (find) or none came in time (wait).
HWND find_window(DWORD process_id, std::wstring_view class_name, std::wstring_view caption = {});
HWND wait_for_window(DWORD process_id, std::wstring_view class_name, std::wstring_view caption = {},
                     DWORD timeout_ms = default_timeout_ms);
// Every visible top-level window of the process.
std::vector<HWND> top_level_windows(DWORD process_id);

// True when the window was destroyed within the time.
bool wait_until_gone(HWND window, DWORD timeout_ms = default_timeout_ms);

std::wstring window_text(HWND window);
std::wstring window_class(HWND window);
int control_id(HWND window);
// All descendants, in the system's enumeration order (creation order for one parent).
std::vector<HWND> descendants(HWND window);
HWND child_with_id(HWND window, int id);
// The descendant of that class and id: a dialog may give one id to several controls (the file
// dialog's list shares the Open button's id; its file name box is an Edit inside a combo box
// of the same id).
HWND control(HWND window, std::wstring_view class_name, int id);

enum class box_icon { none, error, warning, information, question, unknown };

struct message_box {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    box_icon icon = box_icon::none;
};

// The message box of the process with this caption (empty: any dialog), read whole.
message_box wait_for_message_box(DWORD process_id, std::wstring_view caption = {},
                                 DWORD timeout_ms = default_timeout_ms);
message_box read_message_box(HWND box);

// For a window of this process that another thread runs: waits until that thread has taken
// from its queue, and so handled, everything posted to the window before the call. This is
// how a test sees that input which should change nothing has been handled.
bool wait_for_posted_messages(HWND window, DWORD timeout_ms = default_timeout_ms);

// Input is posted, never sent, so a command that opens a modal window does not block
// the driver.
void press(HWND button);
void press_child(HWND window, int id);
void close(HWND window); // WM_CLOSE, as the close box or Alt+F4 do
void key(HWND window, WORD virtual_key);
void system_key(HWND window, WORD virtual_key); // with Alt held, e.g. Alt+F4
void set_text(HWND window, std::wstring_view text);

// Sleeps in small steps until the condition holds or the time is up.
template <typename Condition>
bool eventually(Condition condition, DWORD timeout_ms = default_timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(20);
    }
}

} // namespace zaro::test::gui
