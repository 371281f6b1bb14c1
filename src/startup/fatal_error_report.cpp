/*
 * Reports an error that ends the program and returns the exit code for it. An unattended run
 * writes UTF-8 text to standard error, otherwise a message box waits for the player.
 */
#include "startup/fatal_error_report.h"

#include "foundation/text_conversion.h"
#include "startup/process_state.h"

#include <windows.h>
#include <objbase.h>

#include <string>

namespace zaro {

int report_fatal_error(const std::exception& error) {
    const std::wstring text = utf8_to_display_text(error.what());
    if (unattended) {
        const HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
        // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE on
        // failure.
        if (standard_error != nullptr && standard_error != INVALID_HANDLE_VALUE) {
            std::string bytes;
            // A failed conversion leaves bytes empty, so the exit code is still returned.
            try {
                bytes = wide_to_utf8(text);
            } catch (const std::exception&) {
            }
            DWORD written = 0;
            WriteFile(standard_error, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                      nullptr);
        }
    } else {
        MessageBoxW(nullptr, text.c_str(), action_required_caption, MB_OK | MB_ICONERROR);
    }
    CoUninitialize();
    return fatal_error_exit_code;
}

} // namespace zaro
