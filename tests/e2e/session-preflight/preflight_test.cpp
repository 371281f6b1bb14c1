// The checks before the window, run by the real launchers in their unattended modes: they
// answer with an exit code and standard error and never show a window.
#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "session/edition_rule.h"
#include "session/player_data_checks.h"
#include "session/rom_image.h"
#include "session/rom_location.h"
#include "support/played_session.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace zaro::test {
namespace {

// A shown window would wait for a player; a launcher that takes this long failed.
constexpr DWORD no_window_timeout_ms = 60000;

// Runs of a sample launcher on a player-data folder of its own. These runs write nothing into
// the installation, so they use the sample installations in place (a copy of a remastered one
// costs far more than its run).
class launcher_run : public played_session {
protected:
    process_result run(std::string_view edition, std::vector<std::wstring> arguments) {
        return start(edition, {}, std::move(arguments)).wait(no_window_timeout_ms);
    }
};

class preflight_in_every_edition : public launcher_run,
                                   public testing::WithParamInterface<std::string_view> {};

TEST_P(preflight_in_every_edition, passes_and_leaves_the_player_data_alone) {
    const std::string location = read_file(location_file());
    const process_result result = run(GetParam(), {L"--preflight"});
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(read_file(location_file()), location);
    EXPECT_FALSE(std::filesystem::exists(player_data() / L"session.lock"));
}

INSTANTIATE_TEST_SUITE_P(editions, preflight_in_every_edition, testing::ValuesIn(all_editions));

TEST_F(launcher_run, preflight_with_an_edition_the_build_lacks) {
    struct row {
        std::string_view edition;
        const wchar_t* value;
        const char* refusal; // nullptr: the preflight passes
    };
    const row rows[] = {
        {"original-native", L"remaster", remaster_not_included_error},
        {"original-lus", L"remaster", remaster_not_included_error},
        {"remastered-lus", L"original", remaster_only_error},
        {"original-native", L"original", nullptr},
        {"remastered-lus", L"remaster", nullptr},
        {"remastered-native", L"original", nullptr},
        {"remastered-native", L"remaster", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.edition << " --edition " << r.value);
        const process_result result = run(r.edition, {L"--preflight", L"--edition", r.value});
        EXPECT_EQ(result.exit_code, r.refusal ? 65u : 0u);
        EXPECT_EQ(result.standard_error, r.refusal ? r.refusal : "");
    }
}

TEST_F(launcher_run, unattended_rom_failures_go_to_standard_error) {
    temporary_folder roms(L"preflight-roms");
    std::string changed = read_file(sample_rom(L".v64"));
    changed[0x2000] ^= 0x10;
    write_file(roms.path() / L"changed.v64", changed);
    const std::string changed_location = wide_to_utf8((roms.path() / L"changed.v64").native());
    const std::string missing_location = wide_to_utf8((roms.path() / L"missing.z64").native());

    struct row {
        const char* label;
        std::optional<std::string> location; // none: no rom-location.txt
        const wchar_t* mode;
        const char* error;
    };
    const row rows[] = {
        {"no saved location", std::nullopt, L"--preflight", required_file_unreadable_error},
        {"relative location", "zaro3150.z64", L"--preflight", invalid_rom_location_error},
        {"missing ROM", missing_location, L"--preflight", rom_missing_error},
        {"changed ROM", changed_location, L"--preflight", rom_unsupported_error},
        // The system would end the path at the first NUL and prove the sample ROM before it.
        {"sample ROM followed by NUL bytes",
         wide_to_utf8(sample_rom().native()) + std::string(4, '\0'), L"--preflight",
         invalid_rom_location_error},
        {"missing ROM, installer run", missing_location, L"--install", rom_missing_error},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::filesystem::remove(location_file());
        if (r.location) {
            write_file(location_file(), *r.location);
        }
        const process_result result = run("original-native", {r.mode});
        EXPECT_EQ(result.exit_code, 65u);
        EXPECT_EQ(result.standard_error, r.error);
        EXPECT_EQ(std::filesystem::exists(location_file()), r.location.has_value());
        if (r.location) {
            EXPECT_EQ(read_file(location_file()), *r.location);
        }
    }
}

// "--data-dir" on a network share is that folder, with its network root: its namesake on
// the current drive, which a lost root would lead to, holds the other verdict. The saved
// ROM location there names a ROM on the share.
TEST(network_player_data, preflight_checks_the_share_that_data_dir_names) {
    temporary_folder shared(L"network-data", network_share());
    const std::filesystem::path data = shared.path() / L"data";
    copy_player_data(data);
    const std::filesystem::path rom = shared.path() / L"roms" / L"zaro3150.v64";
    std::filesystem::create_directories(rom.parent_path());
    ASSERT_TRUE(CopyFileW(sample_rom(L".v64").c_str(), rom.c_str(), TRUE));
    write_file(data / L"rom-location.txt", wide_to_utf8(rom.native()));
    const lost_root_namesake namesake(shared.path());
    copy_player_data(namesake.path() / L"elsewhere");

    std::wstring slashes = data.native();
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    const struct {
        std::wstring data_dir;
        const char* sentence; // null: the preflight passes
    } cases[] = {
        {data.native(), nullptr},
        {slashes, nullptr},
        {(shared.path() / L"elsewhere").native(), player_data_missing_error},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(testing::PrintToString(check.data_dir));
        const process_result result =
            run_process(sample_installation("original-native") / launcher_name("original-native"),
                        {.arguments = {L"--preflight", L"--data-dir", check.data_dir},
                         .current_folder = build_folder()},
                        no_window_timeout_ms);
        EXPECT_EQ(result.exit_code, check.sentence ? 65u : 0u);
        EXPECT_EQ(result.standard_error, check.sentence ? check.sentence : "");
    }
}

} // namespace
} // namespace zaro::test
