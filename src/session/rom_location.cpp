#include "session/rom_location.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/durable_writing.h"
#include "foundation/path_rules.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"
#include "startup/process_state.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <string_view>
#include <vector>

namespace zaro {
namespace {

inline constexpr const wchar_t* rom_location_name = L"rom-location.txt";
inline constexpr DWORD rom_dialog_capacity = 32768;

// Two filter pairs, each text ended by NUL, the list ended by one more.
inline constexpr wchar_t rom_dialog_filter[] =
    L"Nintendo 64 ROM (*.z64;*.v64;*.n64)\0*.z64;*.v64;*.n64\0All files\0*.*\0";

} // namespace

void load_rom_location(std::unique_ptr<rom_image>& rom) {
    const std::vector<std::uint8_t> content =
        read_file_bytes_limited(player_data_folder / rom_location_name, rom_location_max_bytes);
    std::filesystem::path saved = utf8_to_wide(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
    // The system would end the path at a NUL unit, so a location holding one (a damaged
    // disk leaves trailing zeros) would prove a ROM other than the one it names.
    if (saved.native().find(L'\0') != std::wstring::npos || !is_absolute_windows_path(saved)) {
        throw user_error(invalid_rom_location_error);
    }
    rom_path = std::move(saved);
    rom = std::make_unique<rom_image>(rom_path);
}

bool reselect_rom(const std::exception& error, bool preflight, std::unique_ptr<rom_image>& rom) {
    if (preflight || unattended) {
        throw;
    }
    const std::wstring text =
        utf8_to_wide(error.what()) + L"\n\n" + std::wstring(rom_reselect_request);
    MessageBoxW(nullptr, text.c_str(), rom_required_caption, MB_OK | MB_ICONINFORMATION);
    rom_path = pick_rom_file();
    if (rom_path.empty()) {
        return false;
    }
    // Opening comes before saving, so a choice that fails verification raises here and the saved
    // location stays as it was.
    rom = open_rom_image(rom_path);
    save_rom_location();
    return true;
}

std::filesystem::path pick_rom_file() {
    // The dialog reads this buffer as the initial file name as well as writing its result there;
    // the zero fill means no name is preselected.
    std::vector<wchar_t> buffer(rom_dialog_capacity, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = nullptr;
    dialog.hInstance = nullptr;
    dialog.lpstrFilter = rom_dialog_filter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = rom_dialog_capacity;
    dialog.lpstrTitle = rom_dialog_title;
    dialog.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT;
    if (!GetOpenFileNameW(&dialog)) {
        return {};
    }
    return made_absolute(std::filesystem::path(buffer.data()));
}

void save_rom_location() {
    const std::string text = wide_to_utf8(absolute_normal_path(rom_path).native());
    const std::filesystem::path temporary =
        player_data_folder / temporary_file_name(L"rom-location-", L".tmp");
    write_new_file_durably(temporary, text.data(), text.size());
    move_over_target_or_remove(temporary, player_data_folder / rom_location_name,
                               rom_location_save_error);
}

bool run_rom_step(bool preflight, std::unique_ptr<rom_image>& rom) {
    try {
        load_rom_location(rom);
        return true;
    } catch (const std::exception& error) {
        // An exception raised in this handler is not caught by the same try, so a failed second
        // choice leaves the function instead of asking again.
        return reselect_rom(error, preflight, rom);
    }
}

} // namespace zaro
