#pragma once

#include "foundation/unique_handle.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace zaro {

inline constexpr std::size_t rom_image_size = 12582912;

inline constexpr const char* rom_missing_error =
    "The saved ROM is missing or unreadable. Select it again.";
inline constexpr const char* rom_wrong_kind_error =
    "Select the original US 12 MiB Zaro 3150 N64 ROM.";
inline constexpr const char* rom_incomplete_error =
    "The selected ROM could not be read completely.";
inline constexpr const char* rom_unsupported_error =
    "This ROM is unsupported or has been modified. Select the original US release.";

// The proven ROM: its file stays open, shared for reading only, for the object's life,
// so nobody can write or delete it meanwhile.
struct rom_image {
    // Opens and proves the file; raises a user error and leaves nothing open on failure.
    explicit rom_image(const std::filesystem::path& file_path);
    rom_image(const rom_image&) = delete;
    rom_image& operator=(const rom_image&) = delete;

    unique_file file;
    std::vector<std::uint8_t> bytes; // the content in .z64 byte order
};

// Brings an image of any of the three byte orders into .z64 order in place, decided by the
// first four bytes alone.
void normalize_rom_byte_order(std::span<std::uint8_t> bytes);

// Requires rom_image_size bytes, normalises them in place and compares the SHA-1 with
// expected_rom_sha1.
void normalize_and_verify_rom(std::vector<std::uint8_t>& bytes);

std::unique_ptr<rom_image> open_rom_image(const std::filesystem::path& file_path);

} // namespace zaro
