/*
 * Opens a ROM file, loads it and accepts it only if its content has the expected SHA-1. The
 * constructor tests the file's type and size, reads it whole, then passes the buffer to
 * normalize_and_verify_rom, which reorders the bytes in place before hashing. Tests and reading
 * use the same handle, so they concern the same file.
 */
#include "session/rom_image.h"

#include "editions/build_settings.h"
#include "foundation/checksum.h"
#include "foundation/user_error.h"

#include <windows.h>

#include <utility>

namespace zaro {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, const std::uint8_t (&pattern)[4]) {
    // The size test comes first, so a span shorter than four bytes gives false without being
    // indexed.
    return bytes.size() >= 4 && bytes[0] == pattern[0] && bytes[1] == pattern[1] &&
           bytes[2] == pattern[2] && bytes[3] == pattern[3];
}

constexpr std::uint8_t n64_order[4] = {0x40, 0x12, 0x37, 0x80};
constexpr std::uint8_t v64_order[4] = {0x37, 0x80, 0x40, 0x12};

} // namespace

void normalize_rom_byte_order(std::span<std::uint8_t> bytes) {
    if (starts_with(bytes, n64_order)) {
        // Reverses each group of four: 40 12 37 80 becomes 80 37 12 40. A tail of fewer than four
        // bytes stays as it is.
        for (std::size_t group = 0; group + 4 <= bytes.size(); group += 4) {
            std::swap(bytes[group], bytes[group + 3]);
            std::swap(bytes[group + 1], bytes[group + 2]);
        }
    } else if (starts_with(bytes, v64_order)) {
        // Swaps neighbours: 37 80 40 12 also becomes 80 37 12 40. Any other start leaves the data
        // untouched, and the hash decides.
        for (std::size_t pair = 0; pair + 2 <= bytes.size(); pair += 2) {
            std::swap(bytes[pair], bytes[pair + 1]);
        }
    }
}

void normalize_and_verify_rom(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != rom_image_size) {
        throw user_error(rom_wrong_kind_error);
    }
    // Reordering before hashing lets one expected SHA-1 serve all the accepted byte orders.
    normalize_rom_byte_order(bytes);
    if (hash_bytes_hex(bytes.data(), bytes.size(), L"SHA1") != expected_rom_sha1) {
        throw user_error(rom_unsupported_error);
    }
}

// A member that throws after file was opened closes it through unique_file, and bytes is
// freed with it, so a failed construction leaves nothing behind.
rom_image::rom_image(const std::filesystem::path& file_path)
    : file(CreateFileW(file_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file) {
        throw user_error(rom_missing_error);
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
        size.QuadPart != static_cast<LONGLONG>(rom_image_size)) {
        throw user_error(rom_wrong_kind_error);
    }
    bytes.resize(rom_image_size);
    DWORD read = 0;
    // ReadFile can succeed with fewer bytes than asked for, so the count is compared too.
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(rom_image_size), &read, nullptr) ||
        read != rom_image_size) {
        throw user_error(rom_incomplete_error);
    }
    normalize_and_verify_rom(bytes);
}

std::unique_ptr<rom_image> open_rom_image(const std::filesystem::path& file_path) {
    return std::make_unique<rom_image>(file_path);
}

} // namespace zaro
