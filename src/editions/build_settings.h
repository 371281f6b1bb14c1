#pragma once

#include <string_view>

namespace zaro {

// Values chosen when the build is configured; the same in all four editions.
extern const std::wstring_view update_host;
extern const std::string_view expected_rom_sha1;
// The project version of the top-level CMakeLists.txt.
extern const std::string_view launcher_version;

} // namespace zaro
