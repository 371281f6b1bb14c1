#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zaro::test {

// Makes folder a valid external texture pack: one PNG, a.png or the given relative path
// ('/' its separator), mapped under three runtime hashes by its rt64.json.
void write_texture_pack(const std::filesystem::path& folder,
                        std::string_view texture_path = "a.png");

// Makes folder a valid pack whose one texture, a PNG of the largest size a pack may map,
// is mapped mappings times, under the letter-case variants of its name in turn.
void write_pack_of_one_large_texture(const std::filesystem::path& folder, std::size_t mappings);

// Descriptions that only a bound on their shape stops, each of nearly 32 MiB: arrays
// nested that deep, and that many empty arrays in one.
std::string deeply_nested_description();
std::string many_values_description();

} // namespace zaro::test
