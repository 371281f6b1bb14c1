#include "session/update_helper_handoff.h"

#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "played_session_folders.h"
#include "session/game_environment.h"
#include "session/game_launch.h"
#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace zaro::test {
namespace {

class update_helper_handoff : public testing::Test {
protected:
    // The body runs after the members are built, so helper_report is already set. Child processes
    // inherit the variable from this process.
    update_helper_handoff() {
        SetEnvironmentVariableW(L"HELPER_DOUBLE_REPORT", helper_report.c_str());
    }

    // Puts a request in place without running a game, so that a test can pair it with an exit code
    // of its own.
    void leave_request(bool as_folder) const {
        if (as_folder) {
            std::filesystem::create_directory(request);
        } else {
            write_file(request, "{}\n");
        }
    }

    void install_helper() const {
        std::filesystem::copy_file(sample_installation("remastered-lus") / update_helper_name,
                                   folders.application / update_helper_name);
    }

    const process_state_guard guard;
    const played_session_folders folders;
    const std::filesystem::path request = make_update_request_path();
    // Built from folders, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const std::filesystem::path helper_report = folders.root.path() / L"helper.json";
};

// The game leaves the request at the path it was given; the helper gets it after the game.
TEST_F(update_helper_handoff, a_request_left_by_the_game_starts_the_helper_without_waiting) {
    install_helper();
    const struct {
        const char* label;
        const edition_constants* build;
        std::int32_t choice;
        const wchar_t* request_kind;
        const char* version;
        const char* word;
    } cases[] = {
        {"original-lus, request file", &original_lus_build, edition_original, L"file", "0.3.2",
         "original"},
        {"remastered-lus, request folder", &remastered_lus_build, edition_remastered, L"folder",
         "0.3.3", "remastered"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        edition_choice = row.choice;
        std::filesystem::remove(helper_report);
        SetEnvironmentVariableW(L"GAME_DOUBLE_UPDATE_REQUEST", row.request_kind);
        const std::filesystem::path exported_request = export_game_environment({}, *row.build);
        const DWORD exit_code = run_game_process(open_session_log(), build_game_command_line());
        ASSERT_TRUE(std::filesystem::exists(exported_request));
        // The helper keeps running until this event is set.
        const std::wstring hold_name =
            L"zaro-test-helper-hold-" + std::to_wstring(GetCurrentProcessId());
        const unique_kernel_handle hold(CreateEventW(nullptr, TRUE, FALSE, hold_name.c_str()));
        SetEnvironmentVariableW(L"HELPER_DOUBLE_HOLD", hold_name.c_str());

        start_update_helper(exit_code, exported_request, *row.build);

        const nlohmann::json report = nlohmann::json::parse(read_file_when_placed(helper_report));
        const unique_kernel_handle helper(
            OpenProcess(SYNCHRONIZE, FALSE, report.at("process_id").get<DWORD>()));
        ASSERT_TRUE(helper);
        EXPECT_EQ(WaitForSingleObject(helper.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the launcher waited for the helper";
        SetEvent(hold.get());
        EXPECT_EQ(WaitForSingleObject(helper.get(), 30000), WAIT_OBJECT_0);

        const auto utf8 = [](const std::filesystem::path& path) {
            return wide_to_utf8(path.native());
        };
        EXPECT_EQ(report.at("arguments"),
                  nlohmann::json({utf8(folders.application / update_helper_name),
                                  utf8(folders.application), utf8(folders.player_data), row.version,
                                  row.word, utf8(exported_request),
                                  std::to_string(GetCurrentProcessId())}));
        EXPECT_TRUE(std::filesystem::exists(exported_request)) << "the request was touched";
    }
}

// Without Quillon.exe in the application folder any attempt to start it would raise.
TEST_F(update_helper_handoff, no_helper_without_a_request_after_a_failed_game_or_in_native_builds) {
    // Each row breaks one of the three conditions for a start: an exit code of 0, a request on
    // disk, and a build that is not native.
    const struct {
        const char* label;
        DWORD exit_code;
        bool request;
        const edition_constants* build;
    } cases[] = {
        {"clean exit, no request", 0, false, &remastered_lus_build},
        {"failed exit, request", 3, true, &remastered_lus_build},
        {"clean exit, request, native build", 0, true, &remastered_native_build},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // remove_all accepts a missing path as well, which is the case in the first row.
        std::filesystem::remove_all(request);
        if (row.request) {
            leave_request(false);
        }
        EXPECT_NO_THROW(start_update_helper(row.exit_code, request, *row.build));
        EXPECT_EQ(std::filesystem::exists(request), row.request);
    }
}

TEST_F(update_helper_handoff, a_helper_that_cannot_start_is_reported_and_the_request_stays) {
    leave_request(false);
    EXPECT_EQ(error_of([&] { start_update_helper(0, request, remastered_lus_build); }),
              update_helper_start_error);
    EXPECT_TRUE(std::filesystem::exists(request));
}

} // namespace
} // namespace zaro::test
