#pragma once

#include <cstdint>
#include <optional>

namespace zaro {

inline constexpr int version_button_original = 100;
inline constexpr int version_button_remaster = 101;

inline constexpr const wchar_t* version_chooser_title = L"Zaro 3150";
inline constexpr const wchar_t* version_chooser_instruction = L"Choose your version";
inline constexpr const wchar_t* version_chooser_content =
    L"Both versions require your own supported N64 ROM and retain your saves and controller "
    L"settings.";
inline constexpr const wchar_t* version_original_link = L"Original\nOriginal game textures";
inline constexpr const wchar_t* version_remaster_link =
    L"Remaster\nRemastered textures and menu lighting";

inline constexpr const char* version_selection_error = "Cannot open version selection.";

// Shows the modal version chooser without owner: 0 original, 1 remastered, none when it was
// closed without a choice. Raises version_selection_error when it cannot be shown.
std::optional<std::int32_t> choose_version();

} // namespace zaro
