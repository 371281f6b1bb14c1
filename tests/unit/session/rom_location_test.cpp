#include "session/rom_location.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/durable_writing.h"
#include "foundation/text_conversion.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/process_state_guard.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

// Paths are compared as text because path equality takes a slash and a backslash for the same
// separator and would hide the difference.
std::string utf8_of(const std::filesystem::path& path) {
    return wide_to_utf8(path.native());
}

std::string with_slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

class rom_location : public testing::Test {
protected:
    void SetUp() override {
        player_data_folder = folder_.path();
        rom_path.clear();
        unattended = false;
    }

    std::filesystem::path location_file() const { return folder_.path() / L"rom-location.txt"; }
    // The names of the temporary files of saves in the folder, sorted.
    std::vector<std::wstring> temporary_files() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::wstring name = entry.path().filename().native();
            if (name.starts_with(L"rom-location-")) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const process_state_guard state_;
    temporary_folder folder_{L"rom-location"};
};

TEST_F(rom_location, saved_location_rules) {
    const std::string rom = utf8_of(sample_rom());
    std::string longest = utf8_of(folder_.path()) + "\\";
    longest.resize(rom_location_max_bytes, 'a');
    struct row {
        const char* label;
        std::string content;
        const char* error; // nullptr: the ROM loads
    };
    const row rows[] = {
        {"the sample ROM", rom, nullptr},
        {"the sample ROM with slashes", with_slashes(rom), nullptr},
        {"empty", "", invalid_rom_location_error},
        {"byte-order mark", "\xEF\xBB\xBF" + rom, invalid_rom_location_error},
        {"relative", "rom\\zaro3150.z64", invalid_rom_location_error},
        {"drive-relative", "Z:zaro3150.z64", invalid_rom_location_error},
        {"single separator", rom.substr(2), invalid_rom_location_error},
        {"three separators", "\\\\\\server\\zaro3150.z64", invalid_rom_location_error},
        {"UNC passes the location test", "\\\\zaro-server\\roms\\zaro3150.z64", rom_missing_error},
        {"line feed", rom + "\n", rom_missing_error},
        {"carriage return and line feed", rom + "\r\n", rom_missing_error},
        {"quoted", "\"" + rom + "\"", invalid_rom_location_error},
        {"not UTF-8", rom + "\xC0\xAF", invalid_saved_file_path_error},
        // The system would end the path at the NUL and open the ROM before it.
        {"trailing NUL bytes", rom + std::string(3, '\0'), invalid_rom_location_error},
        {"a NUL inside", rom + std::string(1, '\0') + ".txt", invalid_rom_location_error},
        {"the longest readable", longest, rom_missing_error},
        {"one byte too long", longest + "a", invalid_file_size_error},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write_file(location_file(), r.content);
        rom_path.clear();
        std::unique_ptr<rom_image> rom_held;
        EXPECT_EQ(error_of([&] { load_rom_location(rom_held); }), r.error ? r.error : "");
        EXPECT_EQ(rom_held != nullptr, r.error == nullptr);
        if (r.error == nullptr || r.error == rom_missing_error) {
            EXPECT_EQ(utf8_of(rom_path), r.content);
        }
    }
}

TEST_F(rom_location, missing_location_file) {
    std::unique_ptr<rom_image> rom;
    EXPECT_EQ(error_of([&] { load_rom_location(rom); }), required_file_unreadable_error);
}

TEST_F(rom_location, save_writes_the_normal_absolute_path_alone) {
    write_file(location_file(), "old");
    rom_path = folder_.path() / L"sub" / L".." / L"Zaro \u00e4 3150.z64";
    save_rom_location();
    EXPECT_EQ(read_file(location_file()), utf8_of(folder_.path()) + "\\Zaro \xC3\xA4 3150.z64");
    EXPECT_TRUE(temporary_files().empty());
    EXPECT_EQ(utf8_of(rom_path),
              utf8_of(folder_.path() / L"sub" / L".." / L"Zaro \u00e4 3150.z64"));

    rom_path = utf8_to_wide(with_slashes(utf8_of(sample_rom())));
    save_rom_location();
    EXPECT_EQ(read_file(location_file()), utf8_of(sample_rom()));
}

TEST_F(rom_location, leftover_of_an_earlier_process_with_the_same_id_does_not_block_the_save) {
    write_file(location_file(), "old");
    // Left by a launcher that had this process id: one named as before with the id alone,
    // one named with the id and an earlier tick count.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::vector<std::wstring> leftovers = {
        L"rom-location-" + id + L"-" + std::to_wstring(GetTickCount64() - 1) + L".tmp",
        L"rom-location-" + id + L".tmp"};
    for (const std::wstring& name : leftovers) {
        write_file(folder_.path() / name, "leftover");
    }
    rom_path = sample_rom();
    save_rom_location();
    EXPECT_EQ(read_file(location_file()), utf8_of(sample_rom()));
    EXPECT_EQ(temporary_files(), leftovers);
}

TEST_F(rom_location, failed_move_removes_the_temporary_file) {
    std::filesystem::create_directory(location_file());
    rom_path = sample_rom();
    EXPECT_EQ(error_of([&] { save_rom_location(); }), rom_location_save_error);
    EXPECT_TRUE(std::filesystem::is_directory(location_file()));
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(rom_location, rom_step_without_asking) {
    write_file(location_file(), utf8_of(sample_rom(L".n64")));
    std::unique_ptr<rom_image> rom;
    EXPECT_TRUE(run_rom_step(false, rom));
    ASSERT_TRUE(rom);
    EXPECT_EQ(rom_path, sample_rom(L".n64"));

    // A preflight or an unattended run passes the step's error on unchanged.
    write_file(location_file(), "relative.z64");
    for (const bool preflight : {true, false}) {
        SCOPED_TRACE(preflight);
        unattended = !preflight;
        rom.reset();
        EXPECT_EQ(error_of([&] { run_rom_step(preflight, rom); }), invalid_rom_location_error);
        EXPECT_FALSE(rom);
        EXPECT_EQ(read_file(location_file()), "relative.z64");
    }
}

} // namespace
} // namespace zaro::test
