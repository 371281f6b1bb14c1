/*
 * Works the texture pack controls of the Play / Mods window through the general window driver,
 * finding each control by its id.
 */
#include "support/play_mods_driver.h"

#include "support/gui_driver.h"

namespace zaro::test {
namespace {

constexpr int choose_button = 201;
constexpr int enable_box = 202;
constexpr int picker_file_name = 1152;
constexpr wchar_t picker_title[] = L"Choose an external RT64 texture pack folder";

} // namespace

bool pick_pack_folder(DWORD process_id, HWND window, const std::filesystem::path& folder) {
    gui::press_child(window, choose_button);
    // The picker is a top-level window of its own, so it is looked up by process and title and not
    // below the window.
    const HWND picker = gui::wait_for_window(process_id, gui::dialog_class, picker_title);
    if (picker == nullptr) {
        return false;
    }
    if (folder.empty()) {
        gui::press_child(picker, IDCANCEL);
    } else {
        // The text is sent and the press posted, so the name is in the box before OK is handled.
        gui::set_text(gui::child_with_id(picker, picker_file_name), folder.native());
        gui::press_child(picker, IDOK);
    }
    return gui::wait_until_gone(picker);
}

bool pack_box_ticked(HWND window) {
    return SendMessageW(gui::child_with_id(window, enable_box), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace zaro::test
