#pragma once

#include <string_view>

namespace zaro {

// Values chosen when the build is configured; the same in all four editions.
extern const std::wstring_view update_host;
extern const std::string_view expected_rom_sha1;
inline constexpr std::string_view launcher_version = "0.3.4";

} // namespace zaro
