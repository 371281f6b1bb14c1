#pragma once

#include "foundation/unique_handle.h"
#include "playmods/mods_settings.h"

#include <windows.h>

#include <filesystem>
#include <vector>

namespace zaro {

inline constexpr const char* cannot_initialize_tabs_error = "Cannot initialize launcher tabs.";
inline constexpr const char* cannot_open_play_mods_window_error =
    "Cannot open Play / Mods launcher.";

inline constexpr const wchar_t* play_mods_window_class = L"Zaro3150PlayModsLauncher";
inline constexpr const wchar_t* play_mods_window_title = L"Zaro 3150 \u2014 Play / Mods";
inline constexpr const wchar_t* mods_settings_load_warning_caption =
    L"Zaro Mods settings could not be loaded \u2014 select a pack again";

// The window's working state; it lives exactly as long as one run_play_mods_window call.
// The window handles are child windows of the window and go with it; the font outlives them.
struct play_mods_window_state {
    std::filesystem::path application_folder;
    std::filesystem::path player_data_folder;
    mods_settings settings;
    bool play_requested = false;
    HWND tab_control = nullptr;
    HWND folder_edit = nullptr;
    HWND enable_checkbox = nullptr;
    HWND status_label = nullptr;
    std::vector<HWND> play_page_controls;
    std::vector<HWND> mods_page_controls;
    // Every control in creation order, laid out again when the display scale changes.
    std::vector<HWND> controls;
    // The controls' font when the window's scale is not the system's (else the stock font).
    unique_gdi_object scaled_font;
};

// Shows the Play / Mods window until it is gone. True only when the player pressed Play;
// chosen receives the window's settings at the end.
bool run_play_mods_window(const std::filesystem::path& app_folder,
                          const std::filesystem::path& data_folder, mods_settings& chosen);

LRESULT CALLBACK play_mods_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace zaro
