#pragma once

#include <filesystem>

namespace zaro::test {

// Makes folder a valid external texture pack: one PNG, a.png, mapped under three runtime
// hashes by its rt64.json.
void write_texture_pack(const std::filesystem::path& folder);

} // namespace zaro::test
