#include "support/texture_packs.h"

#include "support/test_paths.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zaro::test {
namespace {

// The PNG signature padded to a size the pack rules accept.
std::string png_texture() {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(24, '\0');
    return bytes;
}

} // namespace

void write_texture_pack(const std::filesystem::path& folder, std::string_view texture_path) {
    const std::filesystem::path texture = folder / std::filesystem::path(texture_path);
    std::filesystem::create_directories(texture.parent_path());
    nlohmann::json textures = nlohmann::json::array();
    for (const char* hash : {"0000000000000001", "0000000000000002", "0000000000000003"}) {
        textures.push_back({{"hashes", {{"rt64", hash}}}, {"path", texture_path}});
    }
    write_file(texture, png_texture());
    write_file(folder / L"rt64.json",
               nlohmann::json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}},
                              {"textures", textures}}
                   .dump());
}

} // namespace zaro::test
