#include "update/verified_start.h"

#include "foundation/path_rules.h"
#include "support/error_of.h"
#include "support/gui_driver.h"
#include "support/test_paths.h"
#include "update/self_update.h"

#include <gtest/gtest.h>

#include <string>

namespace zaro {
namespace {

using test::build_folder;

std::filesystem::path double_program(const wchar_t* name) {
    return build_folder() / L"tests" / L"doubles" / name;
}

unique_file open_for_reading(const std::filesystem::path& file) {
    return unique_file(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The error of renaming the path; a rename that succeeds is undone.
DWORD rename_error(const std::filesystem::path& path) {
    const std::wstring away = path.native() + L".away";
    if (!MoveFileExW(path.c_str(), away.c_str(), 0)) {
        return GetLastError();
    }
    MoveFileExW(away.c_str(), path.c_str(), 0);
    return ERROR_SUCCESS;
}

TEST(hold_folder_chain, no_folder_on_the_way_can_be_renamed_while_held) {
    const test::temporary_folder root(L"held-chain");
    const std::filesystem::path inner = root.path() / L"player data" / L"launcher-updates";
    std::filesystem::create_directories(inner);
    {
        const std::vector<unique_file> held = hold_folder_chain(inner);
        EXPECT_EQ(held.size(), path_chain_below_root(inner).size());
        for (const std::filesystem::path& folder : {inner, inner.parent_path(), root.path()}) {
            SCOPED_TRACE(testing::PrintToString(folder.native()));
            EXPECT_EQ(rename_error(folder), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        // What lies inside stays free to change.
        EXPECT_TRUE(CreateDirectoryW((inner / L"new").c_str(), nullptr));
        EXPECT_EQ(rename_error(inner / L"new"), static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(rename_error(inner), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(rename_error(inner.parent_path()), static_cast<DWORD>(ERROR_SUCCESS));

    test::write_file(root.path() / L"file", "not a folder");
    for (const std::filesystem::path& refused :
         {root.path() / L"missing" / L"launcher-updates", root.path() / L"file"}) {
        SCOPED_TRACE(testing::PrintToString(refused.native()));
        EXPECT_EQ(test::error_of([&] { hold_folder_chain(refused); }),
                  cannot_lock_verified_update_error);
    }
}

// The identity of the file, not its name or content, decides.
TEST(process_image_is, the_very_file_under_any_name_and_nothing_else) {
    const test::temporary_folder root(L"image-identity");
    const std::filesystem::path program = root.path() / L"program.exe";
    std::filesystem::copy_file(double_program(L"Zeta.exe"), program);
    const std::filesystem::path second_name = root.path() / L"second name.exe";
    ASSERT_TRUE(CreateHardLinkW(second_name.c_str(), program.c_str(), nullptr));
    const std::filesystem::path same_bytes = root.path() / L"same bytes.exe";
    std::filesystem::copy_file(program, same_bytes);

    std::wstring command_line = L"\"" + program.native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &started));
    const unique_kernel_handle process(started.hProcess);
    const unique_kernel_handle thread(started.hThread);
    const struct {
        std::filesystem::path file;
        bool same;
    } cases[] = {
        {program, true},
        {second_name, true},
        {same_bytes, false},
        {double_program(L"Zeta.exe"), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.file.filename().native()));
        const unique_file held = open_for_reading(row.file);
        ASSERT_TRUE(held);
        EXPECT_EQ(process_image_is(process.get(), held.get()), row.same);
    }
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 10000);
}

TEST(start_verified_updater, runs_the_program_only_when_it_is_the_held_file) {
    const test::temporary_folder root(L"verified-start");
    const std::filesystem::path updater = double_program(L"launcher_updater_double.exe");
    const std::wstring command_line = L"\"" + updater.native() + L"\"";
    const std::filesystem::path refused_record = root.path() / L"refused.txt";
    const std::filesystem::path started_record = root.path() / L"started.txt";

    SetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", refused_record.c_str());
    const unique_file other = open_for_reading(double_program(L"Zeta.exe"));
    EXPECT_EQ(test::error_of(
                  [&] { start_verified_updater(other.get(), updater, command_line, root.path()); }),
              cannot_lock_verified_update_error);

    SetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", started_record.c_str());
    const unique_file same = open_for_reading(updater);
    EXPECT_EQ(test::error_of(
                  [&] { start_verified_updater(same.get(), updater, command_line, root.path()); }),
              "");
    SetEnvironmentVariableW(L"ZARO_UPDATER_RECORD", nullptr);
    ASSERT_TRUE(test::gui::eventually([&] { return std::filesystem::exists(started_record); }));
    // Started earlier, the refused one would have written its record by now.
    EXPECT_FALSE(std::filesystem::exists(refused_record));
    // The record begins with the process id; the folder goes only after the process.
    const DWORD process_id = std::stoul(test::read_file(started_record));
    if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id)) {
        WaitForSingleObject(process, 20000);
        CloseHandle(process);
    }
}

TEST(update_download_time_limit, fifteen_seconds_then_64_kib_per_second) {
    const struct {
        std::uint64_t bytes;
        std::uint64_t limit_ms;
    } cases[] = {
        {1, 15000},
        {65536, 16000},
        {1572864, 39000},
        {67108864, 1039000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(update_download_time_limit_ms(row.bytes), row.limit_ms);
    }
}

} // namespace
} // namespace zaro
