#include "playmods/play_mods_commands.h"

#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"
#include "playmods/texture_pack.h"
#include "update/self_update.h"

#include <shobjidl.h>

#include <cstdint>
#include <string>

namespace zaro {
namespace {

bool checkbox_is_ticked(const play_mods_window_state& state) {
    return SendMessageW(state.enable_checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void set_status(const play_mods_window_state& state, const std::wstring& text) {
    SetWindowTextW(state.status_label, text.c_str());
}

void choose_pack(HWND window, play_mods_window_state& state) {
    std::filesystem::path picked = pick_texture_pack_folder(window);
    // Empty means that no folder was chosen, so settings and status stay as they are.
    if (picked.empty()) {
        return;
    }
    // The choice is tested as a separate candidate, with the pack switched on. If validation
    // raises, the current settings and the controls keep their old values.
    const mods_settings candidate{true, std::move(picked)};
    const std::uint64_t count = validate_external_pack_settings(candidate, state.application_folder,
                                                                state.player_data_folder);
    assign_mods_settings(state.settings, candidate);
    refresh_mods_controls(state);
    set_status(state,
               L"Verified " + std::to_wstring(count) + L" mappings. Changes apply on next Play.");
}

void validate_pack(play_mods_window_state& state) {
    // Unlike choosing a pack, this stores the checkbox state first, and it stays stored when
    // validation fails.
    state.settings.enabled = checkbox_is_ticked(state);
    if (!state.settings.enabled) {
        throw user_error(enable_pack_to_validate_error);
    }
    const std::uint64_t count = validate_external_pack_settings(
        state.settings, state.application_folder, state.player_data_folder);
    set_status(state, L"Verified " + std::to_wstring(count) +
                          L" runtime-hash mappings. Visual compatibility still requires "
                          L"in-game testing.");
}

void play(HWND window, play_mods_window_state& state) {
    state.settings.enabled = checkbox_is_ticked(state);
    // The count is not needed here; the call matters because it raises on a bad pack, before
    // anything is saved.
    validate_external_pack_settings(state.settings, state.application_folder,
                                    state.player_data_folder);
    save_mods_settings(state.player_data_folder, state.settings);
    // Set before DestroyWindow, which sends WM_DESTROY before it returns. An error in validation
    // or saving skips both lines, so the window stays open and no play is requested.
    state.play_requested = true;
    DestroyWindow(window);
}

} // namespace

// True means the id was handled, even if the action failed and showed an error; false leaves an
// unknown id to the caller. No exception may pass from here into the window procedure.
bool handle_play_mods_command(HWND window, play_mods_window_state& state, int id) noexcept {
    try {
        switch (id) {
        case choose_pack_command:
            choose_pack(window, state);
            return true;
        case enable_pack_command:
            state.settings.enabled = checkbox_is_ticked(state);
            return true;
        case validate_pack_command:
            validate_pack(state);
            return true;
        case play_command:
            play(window, state);
            return true;
        case close_command:
            DestroyWindow(window);
            return true;
        case updates_command:
            if (run_launcher_self_update(window, state.application_folder,
                                         state.player_data_folder)) {
                DestroyWindow(window);
            }
            return true;
        default:
            return false;
        }
    } catch (const std::exception& error) {
        show_mods_window_error(window, error);
        return true;
    }
}

std::filesystem::path pick_texture_pack_folder(HWND owner) {
    unique_com_ptr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileDialog, reinterpret_cast<void**>(dialog.put())))) {
        throw user_error(cannot_open_folder_picker_error);
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) {
        options = 0;
    }
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(folder_picker_title);
    if (FAILED(dialog->Show(owner))) {
        return {};
    }
    unique_com_ptr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put()))) {
        return {};
    }
    unique_co_task_text text;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, text.put())) || !text) {
        return {};
    }
    return std::filesystem::path(std::wstring(text.get()));
}

void refresh_mods_controls(const play_mods_window_state& state) noexcept {
    SetWindowTextW(state.folder_edit, state.settings.folder.c_str());
    // BM_SETCHECK sends no click notification, so this does not trigger enable_pack_command.
    SendMessageW(state.enable_checkbox, BM_SETCHECK, state.settings.enabled ? 1 : 0, 0);
}

void show_mods_window_error(HWND owner, const std::exception& error) noexcept {
    // The message is UTF-8; the display conversion cannot throw, which this noexcept function
    // relies on.
    const std::wstring text = utf8_to_display_text(error.what());
    MessageBoxW(owner, text.c_str(), mods_window_error_caption, MB_OK | MB_ICONERROR);
}

} // namespace zaro
