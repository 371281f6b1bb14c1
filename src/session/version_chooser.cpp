/*
 * Asks the player which edition to run and maps the pressed button to an edition value. The dialog
 * reports a button id, which the closing switch translates; any id other than the two listed
 * becomes an empty result.
 */
#include "session/version_chooser.h"

#include "foundation/user_error.h"
#include "startup/process_state.h"

#include <windows.h>
#include <commctrl.h>

#include <iterator>

namespace zaro {

std::optional<std::int32_t> choose_version() {
    const TASKDIALOG_BUTTON buttons[] = {
        {version_button_original, version_original_link},
        {version_button_remaster, version_remaster_link},
    };
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = nullptr;
    config.hInstance = app_instance;
    // Cancellation has to be allowed explicitly, because the dialog has no Cancel button; Escape
    // and the close box then give IDCANCEL. With command links, the text after a label's line
    // break appears as a smaller note.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_COMMAND_LINKS;
    config.dwCommonButtons = 0;
    config.pszWindowTitle = version_chooser_title;
    config.pszMainInstruction = version_chooser_instruction;
    config.pszContent = version_chooser_content;
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = version_button_remaster;

    int pressed = IDCANCEL;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        throw user_error(version_selection_error);
    }
    switch (pressed) {
    case version_button_original:
        return edition_original;
    case version_button_remaster:
        return edition_remastered;
    default:
        return std::nullopt;
    }
}

} // namespace zaro
