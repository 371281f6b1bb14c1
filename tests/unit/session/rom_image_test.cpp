#include "session/rom_image.h"

#include "support/error_of.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace zaro::test {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> read_rom(std::wstring_view extension) {
    return bytes_of(read_file(sample_rom(extension)));
}

TEST(rom_byte_order, decided_by_the_first_four_bytes_alone) {
    struct row {
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> expected;
    };
    // 40 12 37 80 means that each group of four is reversed, so 1 2 3 4 becomes 4 3 2 1. 37 80 40
    // 12 means that each pair is swapped, giving 2 1 4 3. 80 37 12 40 is already in order. Inputs
    // too short to hold a marker, down to the empty one, must come back unchanged.
    const row rows[] = {
        {{0x40, 0x12, 0x37, 0x80, 1, 2, 3, 4}, {0x80, 0x37, 0x12, 0x40, 4, 3, 2, 1}},
        {{0x37, 0x80, 0x40, 0x12, 1, 2, 3, 4}, {0x80, 0x37, 0x12, 0x40, 2, 1, 4, 3}},
        {{0x80, 0x37, 0x12, 0x40, 1, 2, 3, 4}, {0x80, 0x37, 0x12, 0x40, 1, 2, 3, 4}},
        // One byte off either marker: not converted.
        {{0x41, 0x12, 0x37, 0x80, 1, 2}, {0x41, 0x12, 0x37, 0x80, 1, 2}},
        {{0x40, 0x13, 0x37, 0x80, 1, 2}, {0x40, 0x13, 0x37, 0x80, 1, 2}},
        {{0x40, 0x12, 0x36, 0x80, 1, 2}, {0x40, 0x12, 0x36, 0x80, 1, 2}},
        {{0x40, 0x12, 0x37, 0x81, 1, 2}, {0x40, 0x12, 0x37, 0x81, 1, 2}},
        {{0x36, 0x80, 0x40, 0x12, 1, 2}, {0x36, 0x80, 0x40, 0x12, 1, 2}},
        {{0x37, 0x81, 0x40, 0x12, 1, 2}, {0x37, 0x81, 0x40, 0x12, 1, 2}},
        {{0x37, 0x80, 0x41, 0x12, 1, 2}, {0x37, 0x80, 0x41, 0x12, 1, 2}},
        {{0x37, 0x80, 0x40, 0x13, 1, 2}, {0x37, 0x80, 0x40, 0x13, 1, 2}},
        {{0x37, 0x80, 0x40}, {0x37, 0x80, 0x40}},
        {{}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.input));
        std::vector<std::uint8_t> bytes = r.input;
        normalize_rom_byte_order(bytes);
        EXPECT_EQ(bytes, r.expected);
    }
}

TEST(rom_verification, every_byte_order_of_the_release_passes_as_z64) {
    const std::vector<std::uint8_t> z64 = read_rom(L".z64");
    ASSERT_EQ(z64.size(), rom_image_size);
    for (const wchar_t* extension : {L".z64", L".v64", L".n64"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(extension)));
        std::vector<std::uint8_t> bytes = read_rom(extension);
        EXPECT_EQ(error_of([&] { normalize_and_verify_rom(bytes); }), "");
        EXPECT_TRUE(bytes == z64);
    }
}

TEST(rom_verification, changed_or_wrongly_sized_images_are_refused) {
    std::vector<std::uint8_t> bytes = read_rom(L".z64");
    bytes[rom_image_size / 2] ^= 0x01;
    EXPECT_EQ(error_of([&] { normalize_and_verify_rom(bytes); }), rom_unsupported_error);

    for (const std::size_t size : {rom_image_size - 1, rom_image_size + 1, std::size_t{0}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> sized = read_rom(L".z64");
        sized.resize(size);
        EXPECT_EQ(error_of([&] { normalize_and_verify_rom(sized); }), rom_wrong_kind_error);
    }
}

TEST(rom_image, opens_each_byte_order_and_leaves_the_file_as_it_was) {
    for (const wchar_t* extension : {L".z64", L".v64", L".n64"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(extension)));
        const std::string before = read_file(sample_rom(extension));
        const std::unique_ptr<rom_image> rom = open_rom_image(sample_rom(extension));
        ASSERT_TRUE(rom);
        EXPECT_TRUE(rom->file);
        // The first byte of the .z64 order, whichever extension was opened: the bytes in memory
        // are converted, the file is not.
        EXPECT_EQ(rom->bytes[0], 0x80);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole ROM images.
        EXPECT_TRUE(read_file(sample_rom(extension)) == before);
    }
}

TEST(rom_image, construction_errors) {
    temporary_folder folder(L"rom");
    const std::string rom = read_file(sample_rom());
    write_file(folder.path() / L"short.z64", std::string_view(rom).substr(0, rom.size() - 1));
    write_file(folder.path() / L"long.z64", rom + '\0');
    std::string changed = rom;
    changed[0x1000] ^= 0x40;
    write_file(folder.path() / L"changed.z64", changed);
    std::filesystem::create_directory(folder.path() / L"folder.z64");

    struct row {
        std::filesystem::path file;
        const char* error;
    };
    const row rows[] = {
        {folder.path() / L"missing.z64", rom_missing_error},
        {folder.path() / L"folder.z64", rom_missing_error},
        {folder.path() / L"short.z64", rom_wrong_kind_error},
        {folder.path() / L"long.z64", rom_wrong_kind_error},
        {L"NUL", rom_wrong_kind_error},
        {folder.path() / L"changed.z64", rom_unsupported_error},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file.string());
        EXPECT_EQ(error_of([&] { rom_image image(r.file); }), r.error);
    }
    // Nothing stayed open: every file can be removed at once.
    EXPECT_NO_THROW(std::filesystem::remove(folder.path() / L"short.z64"));
    EXPECT_NO_THROW(std::filesystem::remove(folder.path() / L"changed.z64"));
}

HANDLE open_with(const std::filesystem::path& file, DWORD access, DWORD share) {
    // The access is what this handle wants, and the share flags are what it tolerates from others;
    // Windows checks both against the handles already open.
    return CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(rom_image, held_open_for_readers_only) {
    temporary_folder folder(L"rom");
    const std::filesystem::path file = folder.path() / L"zaro3150.v64";
    std::filesystem::copy_file(sample_rom(L".v64"), file);
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    {
        const std::unique_ptr<rom_image> rom = open_rom_image(file);
        // This reader tolerates no writers, so it can open only if the ROM's own handle was opened
        // without write access.
        unique_file reader(open_with(file, GENERIC_READ, FILE_SHARE_READ));
        EXPECT_TRUE(reader);
        unique_file writer(open_with(file, GENERIC_WRITE, share_all));
        EXPECT_FALSE(writer);
        EXPECT_FALSE(DeleteFileW(file.c_str()));
    }
    // The same open that failed in the block succeeds once its handles are closed, so the refusal
    // came from those handles and not from the file's permissions.
    unique_file writer(open_with(file, GENERIC_WRITE, share_all));
    EXPECT_TRUE(writer);
}

} // namespace
} // namespace zaro::test
