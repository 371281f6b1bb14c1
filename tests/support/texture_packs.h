#pragma once

#include <filesystem>
#include <string_view>

namespace zaro::test {

// Makes folder a valid external texture pack: one PNG, a.png or the given relative path
// ('/' its separator), mapped under three runtime hashes by its rt64.json.
void write_texture_pack(const std::filesystem::path& folder,
                        std::string_view texture_path = "a.png");

} // namespace zaro::test
