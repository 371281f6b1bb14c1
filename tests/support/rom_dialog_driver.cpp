#include "support/rom_dialog_driver.h"

#include "foundation/text_conversion.h"
#include "session/rom_location.h"
#include "support/gui_driver.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <string>

namespace zaro::test {

HWND confirm_rom_required(DWORD process_id, const char* error) {
    const gui::message_box box = gui::wait_for_message_box(process_id, rom_required_caption);
    EXPECT_NE(box.window, nullptr) << "no ROM-required box";
    if (box.window == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(box.text, utf8_to_wide(error) + L"\n\n" + rom_reselect_request);
    EXPECT_EQ(box.icon, gui::box_icon::information);
    gui::press_child(box.window, IDOK);
    const HWND dialog = gui::wait_for_window(process_id, gui::dialog_class, rom_dialog_title);
    EXPECT_NE(dialog, nullptr) << "no ROM dialog";
    return dialog;
}

void answer_rom_dialog(HWND dialog, const std::filesystem::path& file) {
    if (file.empty()) {
        gui::press(gui::control(dialog, L"Button", IDCANCEL));
        return;
    }
    gui::set_text(gui::control(dialog, L"Edit", cmb13), file.native());
    gui::press(gui::control(dialog, L"Button", IDOK));
}

} // namespace zaro::test
