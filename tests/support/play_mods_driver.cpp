#include "support/play_mods_driver.h"

#include "playmods/play_mods_commands.h"
#include "support/gui_driver.h"

#include <dlgs.h>

namespace zaro::test {

bool pick_pack_folder(DWORD process_id, HWND window, const std::filesystem::path& folder) {
    gui::press_child(window, choose_pack_command);
    const HWND picker = gui::wait_for_window(process_id, gui::dialog_class, folder_picker_title);
    if (picker == nullptr) {
        return false;
    }
    if (folder.empty()) {
        gui::press_child(picker, IDCANCEL);
    } else {
        gui::set_text(gui::child_with_id(picker, edt1), folder.native());
        gui::press_child(picker, IDOK);
    }
    return gui::wait_until_gone(picker);
}

bool pack_box_ticked(HWND window) {
    return SendMessageW(gui::child_with_id(window, enable_pack_command), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

} // namespace zaro::test
