#include "support/texture_packs.h"

#include "support/test_paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace zaro::test {
namespace {

constexpr std::size_t description_size = 32 * 1024 * 1024 - 16;

// The PNG signature padded to a size the pack rules accept.
std::string png_texture() {
    // The length is explicit, and the zero bytes added next bring it to 24.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(24, '\0');
    return bytes;
}

std::string pack_description(const nlohmann::json& textures) {
    return nlohmann::json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}},
                          {"textures", textures}}
        .dump();
}

// The name with the letters whose bits are set in variant in upper case.
std::string letter_case_variant(std::string name, std::size_t variant) {
    for (char& letter : name) {
        if (letter >= 'a' && letter <= 'z') {
            if (variant & 1) {
                letter = static_cast<char>(letter - 'a' + 'A');
            }
            variant >>= 1;
        }
    }
    return name;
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
    write_file(folder / L"rt64.json", pack_description(textures));
}

void write_pack_of_one_large_texture(const std::filesystem::path& folder, std::size_t mappings) {
    std::filesystem::create_directories(folder);
    // Sparse: only the signature is written.
    write_file(folder / L"large.png", png_texture());
    std::filesystem::resize_file(folder / L"large.png", 134217728);
    nlohmann::json textures = nlohmann::json::array();
    for (std::size_t index = 0; index < mappings; ++index) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016zx", index);
        textures.push_back(
            {{"hashes", {{"rt64", hash}}}, {"path", letter_case_variant("large.png", index)}});
    }
    write_file(folder / L"rt64.json", pack_description(textures));
}

std::string deeply_nested_description() {
    return std::string(description_size, '[');
}

std::string many_values_description() {
    std::string text = "[";
    while (text.size() + 5 < description_size) {
        text += "[],";
    }
    return text + "[]]";
}

} // namespace zaro::test
