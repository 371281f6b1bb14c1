#include "foundation/path_rules.h"

#include "support/error_of.h"
#include "support/links.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The import slot through which every call of GetFileAttributesW in this program goes.
extern "C" void* __imp_GetFileAttributesW;

namespace zaro {
namespace {

using path_list = std::vector<std::wstring>;
using test::error_of;

// Stands in for GetFileAttributesW while it lives: records each path asked about and answers
// from a table (every other path reads as unreadable), so the walk shows without a file system.
class attribute_reads_recorder {
public:
    // The table and the list are static because the replacement is a plain function without an
    // object. Only one recorder may therefore live at a time, and each new one starts with an
    // empty list.
    explicit attribute_reads_recorder(std::map<std::wstring, DWORD> answers = {}) {
        answers_ = std::move(answers);
        asked_.clear();
        DWORD old_protection = 0;
        // The page holding the import slot may be read-only, and writing to it would then crash.
        // It stays writable afterwards, which the destructor relies on to put the original pointer
        // back.
        VirtualProtect(&__imp_GetFileAttributesW, sizeof(void*), PAGE_READWRITE, &old_protection);
        original_ = __imp_GetFileAttributesW;
        __imp_GetFileAttributesW = reinterpret_cast<void*>(&answer);
    }
    attribute_reads_recorder(const attribute_reads_recorder&) = delete;
    attribute_reads_recorder& operator=(const attribute_reads_recorder&) = delete;
    ~attribute_reads_recorder() { __imp_GetFileAttributesW = original_; }

    static const path_list& asked() { return asked_; }

private:
    // WINAPI must match the real function's calling convention, because callers jump here through
    // the same slot.
    static DWORD WINAPI answer(LPCWSTR path) {
        asked_.emplace_back(path);
        const auto found = answers_.find(path);
        // INVALID_FILE_ATTRIBUTES has every bit set, the reparse bit included. The tests expect
        // such paths to pass, so the code under test must recognise this value before looking at
        // single bits.
        return found == answers_.end() ? INVALID_FILE_ATTRIBUTES : found->second;
    }

    static inline std::map<std::wstring, DWORD> answers_;
    static inline path_list asked_;
    void* original_ = nullptr;
};

// Pairs a check with the two sentences it raises, so both operations run through the same cases
// and differ only in their texts.
struct checking_operation {
    const char* name;
    void (*check)(const std::filesystem::path&);
    const char* not_absolute;
    const char* linked;
};

const checking_operation checking_operations[] = {
    {"require_absolute_unlinked_path", require_absolute_unlinked_path,
     absolute_folder_required_error, linked_folder_error},
    {"require_absolute_unlinked_update_folder", require_absolute_unlinked_update_folder,
     absolute_update_folder_required_error, linked_update_folder_error},
};

struct walk_case {
    std::wstring path;
    path_list tested; // empty: not absolute
};

const walk_case walk_cases[] = {
    {L"C:\\", {L"C:\\"}},
    {L"c:/games/zaro", {L"c:/games/zaro", L"c:/games", L"c:/"}},
    {L"C:\\Games\\Zaro\\", {L"C:\\Games\\Zaro\\", L"C:\\Games\\Zaro", L"C:\\Games", L"C:\\"}},
    {L"C:\\Games\\\\Zaro", {L"C:\\Games\\\\Zaro", L"C:\\Games", L"C:\\"}},
    {L"\\\\server\\share\\zaro",
     {L"\\\\server\\share\\zaro", L"\\\\server\\share", L"\\\\server\\"}},
    {L"//server/share", {L"//server/share", L"//server/"}},
    {L"\\\\server", {L"\\\\server"}},
    {L"\\\\?\\C:\\Games", {L"\\\\?\\C:\\Games", L"\\\\?\\C:", L"\\\\?\\"}},
    {L"C:", {}},
    {L"C:games", {}},
    {L"\\games", {}},
    {L"/games", {}},
    {L"games\\zaro", {}},
    {L"1:\\games", {}},
    {L"", {}},
    {L"\\\\", {}},
    {L"\\\\\\server\\share", {}},
};

TEST(path_rules, absolute_rule_and_the_paths_the_walk_tests) {
    for (const walk_case& row : walk_cases) {
        SCOPED_TRACE(testing::PrintToString(row.path));
        EXPECT_EQ(is_absolute_windows_path(row.path), !row.tested.empty());
        for (const checking_operation& operation : checking_operations) {
            SCOPED_TRACE(operation.name);
            const attribute_reads_recorder recorder;
            EXPECT_EQ(error_of([&] { operation.check(row.path); }),
                      row.tested.empty() ? operation.not_absolute : "");
            EXPECT_EQ(recorder.asked(), row.tested);
        }
    }
}

TEST(path_rules, chain_below_the_root_outermost_first) {
    const struct {
        std::wstring path;
        path_list chain;
    } cases[] = {
        {L"C:\\", {}},
        {L"C:\\Games\\Zaro", {L"C:\\Games", L"C:\\Games\\Zaro"}},
        {L"C:\\Games\\Zaro\\", {L"C:\\Games", L"C:\\Games\\Zaro"}},
        {L"\\\\server\\share\\zaro", {L"\\\\server\\share", L"\\\\server\\share\\zaro"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.path));
        path_list chain;
        for (const std::filesystem::path& each : path_chain_below_root(row.path)) {
            chain.push_back(each.native());
        }
        EXPECT_EQ(chain, row.chain);
    }
}

TEST(path_rules, walk_stops_at_the_longest_linked_path) {
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
    const DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    for (const checking_operation& operation : checking_operations) {
        SCOPED_TRACE(operation.name);
        {
            const attribute_reads_recorder recorder(
                {{L"C:\\", folder}, {L"C:\\Games", link}, {L"C:\\Games\\Zaro", link}});
            EXPECT_EQ(error_of([&] { operation.check(L"C:\\Games\\Zaro\\Save"); }),
                      operation.linked);
            EXPECT_EQ(recorder.asked(), (path_list{L"C:\\Games\\Zaro\\Save", L"C:\\Games\\Zaro"}));
        }
        {
            const attribute_reads_recorder recorder({{L"\\\\server\\", link}});
            EXPECT_EQ(error_of([&] { operation.check(L"\\\\server\\share"); }), operation.linked);
        }
        {
            // A link to a file reads as FILE_ATTRIBUTE_REPARSE_POINT without the folder bit.
            const attribute_reads_recorder recorder(
                {{L"C:\\Games\\rom.z64", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT}});
            EXPECT_EQ(error_of([&] { operation.check(L"C:\\Games\\rom.z64"); }), operation.linked);
        }
        {
            const attribute_reads_recorder recorder(
                {{L"C:\\", folder}, {L"C:\\Games", folder}, {L"C:\\Games\\Zaro", folder}});
            EXPECT_EQ(error_of([&] { operation.check(L"C:\\Games\\Zaro"); }), "");
        }
    }
}

// Real links: Wine shows a Unix link to a folder as a reparse point and the mount point
// behind Z:\ (the Unix root) as one too.
TEST(path_rules, real_links_are_refused_at_every_level) {
    const test::temporary_folder folder(L"links");
    const std::filesystem::path links = folder.path();
    std::filesystem::create_directories(links / L"real" / L"inner");
    const test::symbolic_link link(links / L"real", links / L"folder-link");
    struct link_case {
        std::filesystem::path path;
        bool linked;
    };
    const link_case cases[] = {
        {links / L"folder-link", true},
        {links / L"folder-link" / L"inner", true},
        {links / L"folder-link" / L"not-yet" / L"deeper", true},
        // Wine reads this form through the link as a plain folder: only its parent shows it.
        {links.native() + L"\\folder-link\\", true},
        {L"Z:\\zaro-no-such-folder\\data", true},
        {links / L"real" / L"inner", false},
        {links / L"real" / L"not-yet" / L"deeper", false},
    };
    for (const link_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.path.native()));
        for (const checking_operation& operation : checking_operations) {
            SCOPED_TRACE(operation.name);
            EXPECT_EQ(error_of([&] { operation.check(row.path); }),
                      row.linked ? operation.linked : "");
        }
    }
}

TEST(path_rules, containment_is_textual_after_normalising) {
    struct containment_case {
        std::filesystem::path candidate;
        std::filesystem::path folder;
        bool inside;
    };
    const std::filesystem::path here = std::filesystem::current_path();
    const containment_case cases[] = {
        {L"C:\\Games\\Zaro\\Packs\\X", L"C:\\Games\\Zaro", true},
        {L"c:\\GAMES\\zaro", L"C:/Games/Zaro", true},
        {L"C:\\Games\\ZaroPacks", L"C:\\Games\\Zaro", false},
        {L"C:\\Games\\Zaro\\..\\Other", L"C:\\Games\\Zaro", false},
        {L"C:\\Games\\Other\\..\\Zaro\\.\\Pack", L"C:\\Games\\Zaro", true},
        {L"C:\\\\Games\\\\\\Zaro\\X", L"C:\\Games\\Zaro", true},
        {L"C:\\Games\\Zaro", L"C:\\Games\\Zaro\\", true},
        {L"C:\\Games\\Zaro\\", L"C:\\Games\\Zaro", true},
        {L"C:\\Games", L"C:\\Games\\Zaro", false},
        {L"C:\\X", L"C:\\", true},
        {L"D:\\X", L"C:\\", false},
        {L"\\\\Server\\Share\\Pack", L"\\\\server\\share", true},
        {L"\\\\server\\share\\..\\other", L"\\\\server\\share", false},
        {L"//server/share/pack", L"\\\\server\\share", true},
        // A device-namespace prefix names the drive or share behind it.
        {L"\\\\?\\C:\\Games\\Zaro\\packs\\x", L"C:\\Games\\Zaro", true},
        {L"\\\\?\\c:\\games\\zaro", L"C:\\Games\\Zaro\\", true},
        {L"C:\\Games\\Zaro\\packs", L"\\\\?\\C:\\Games\\Zaro", true},
        {L"\\\\?\\C:\\Games\\Other", L"C:\\Games\\Zaro", false},
        {L"\\\\?\\C:\\Games\\Zaro\\..\\..\\..\\Zaro", L"C:\\Zaro", true},
        {L"\\\\.\\C:\\Games\\Zaro\\x", L"C:\\Games\\Zaro", true},
        {L"//?/C:/Games/Zaro/x", L"C:\\Games\\Zaro", true},
        {L"\\\\?\\UNC\\server\\share\\pack", L"\\\\server\\share", true},
        {L"\\\\?\\unc\\Server\\Share", L"\\\\server\\share\\", true},
        {L"\\\\?\\UNC\\server\\other", L"\\\\server\\share", false},
        {L"\\\\?\\Volume{1}\\Games\\Zaro", L"C:\\Games\\Zaro", false},
        {L"C:\\\u00C4", L"C:\\\u00E4", false},
        {L"packs\\x", here, true},
        {L"..\\elsewhere", here, false},
        {here / L"packs", L".", true},
    };
    for (const containment_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.candidate.native()) + " in " +
                     testing::PrintToString(row.folder.native()));
        EXPECT_EQ(path_is_same_or_inside(row.candidate, row.folder), row.inside);
    }
}

TEST(path_rules, parents_by_the_root_rule) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Games\\Zaro", L"C:\\Games"},
        {L"C:\\", L"C:\\"},
        {L"\\\\server\\share", L"\\\\server\\"},
        {L"\\\\server", L"\\\\server"},
        {L"//?/C:/Zaro", L"//?/C:"},
        {L"\\\\?\\C:", L"\\\\?\\"},
        {L"\\\\?\\", L"\\\\?\\"},
        {L"packs\\x", L"packs"},
        {L"packs", L""},
    };
    for (const auto& [path, parent] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
        EXPECT_EQ(parent_by_root_rule(path).native(), parent);
    }
}

TEST(path_rules, made_absolute_joins_onto_the_current_directory_as_windows_does) {
    struct join_case {
        const wchar_t* path;
        const wchar_t* current;
        const wchar_t* absolute;
    };
    const join_case cases[] = {
        {L"C:\\Games", L"D:\\work", L"C:\\Games"},
        {L"\\\\server\\share\\zaro", L"C:\\work", L"\\\\server\\share\\zaro"},
        {L"//server/share/zaro", L"C:\\work", L"//server/share/zaro"},
        {L"\\\\?\\C:\\zaro", L"D:\\work", L"\\\\?\\C:\\zaro"},
        {L"zaro\\data", L"C:\\work", L"C:\\work\\zaro\\data"},
        {L"zaro", L"C:\\", L"C:\\zaro"},
        {L"zaro", L"\\\\server\\share\\work", L"\\\\server\\share\\work\\zaro"},
        {L"zaro", L"\\\\server", L"\\\\server\\zaro"},
        {L"..\\zaro", L"//server/share/", L"//server/share/..\\zaro"},
        {L"", L"C:\\work", L"C:\\work"},
        {L"", L"\\\\server\\share", L"\\\\server\\share"},
        // From the root: the current root name comes first.
        {L"\\zaro", L"C:\\work", L"C:\\zaro"},
        {L"/zaro", L"\\\\server\\share\\work", L"\\\\server/zaro"},
        {L"\\\\\\server\\share", L"C:\\work", L"C:\\\\\\server\\share"},
        // Relative to a drive: the current directory when it is that drive's, else as it is.
        {L"c:zaro", L"C:\\work", L"C:\\work\\zaro"},
        {L"C:", L"C:\\work", L"C:\\work"},
        {L"D:zaro", L"C:\\work", L"D:zaro"},
        {L"D:zaro", L"\\\\server\\share", L"D:zaro"},
    };
    for (const join_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.path)) + " in " +
                     testing::PrintToString(std::wstring(row.current)));
        EXPECT_EQ(made_absolute(row.path, row.current).native(), row.absolute);
    }
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(made_absolute(L"zaro"), made_absolute(L"zaro", here));
}

TEST(path_rules, lexically_normal_keeps_the_root_as_given) {
    struct normal_case {
        const wchar_t* path;
        const wchar_t* normal;
    };
    const normal_case cases[] = {
        {L"C:\\Games\\Zaro", L"C:\\Games\\Zaro"},
        {L"c:/games//zaro", L"c:\\games\\zaro"},
        {L"C:\\Games\\.\\Other\\..\\Zaro", L"C:\\Games\\Zaro"},
        {L"C:\\Games\\Zaro\\", L"C:\\Games\\Zaro\\"},
        {L"C:\\Games\\Zaro\\.", L"C:\\Games\\Zaro\\"},
        {L"C:\\Games\\Zaro\\bin\\..", L"C:\\Games\\Zaro\\"},
        {L"C:\\..\\..\\Zaro", L"C:\\Zaro"},
        {L"C:\\", L"C:\\"},
        {L"C:\\\\\\", L"C:\\"},
        {L"C:..\\Zaro", L"C:..\\Zaro"},
        {L"C:", L"C:"},
        {L"\\\\server\\share\\zaro", L"\\\\server\\share\\zaro"},
        {L"//server/share/zaro", L"\\\\server\\share\\zaro"},
        {L"\\\\Server\\\\share\\.\\roms\\..\\zaro3150.z64", L"\\\\Server\\share\\zaro3150.z64"},
        {L"\\\\server\\share\\..\\..\\other", L"\\\\server\\other"},
        {L"\\\\server", L"\\\\server"},
        {L"\\\\server\\", L"\\\\server\\"},
        {L"\\\\?\\C:\\Games\\Zaro", L"\\\\?\\C:\\Games\\Zaro"},
        {L"\\\\?\\UNC\\server\\share\\zaro\\.", L"\\\\?\\UNC\\server\\share\\zaro\\"},
        {L"\\\\.\\C:\\Games", L"\\\\.\\C:\\Games"},
        {L"\\\\\\server\\share", L"\\server\\share"},
        {L"\\Games\\..\\..", L"\\"},
        {L"Games\\Zaro", L"Games\\Zaro"},
        {L"Games\\..", L"."},
        {L"Games\\..\\..\\Zaro\\", L"..\\Zaro\\"},
        {L"..\\..\\", L"..\\.."},
        {L".\\", L"."},
        {L"", L""},
    };
    for (const normal_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.path)));
        EXPECT_EQ(lexically_normal_path(row.path).native(), row.normal);
    }
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(absolute_normal_path(L"zaro\\.\\data"), here / L"zaro" / L"data");
    EXPECT_EQ(absolute_normal_path(L"//server/share/zaro").native(), L"\\\\server\\share\\zaro");
}

TEST(path_rules, relative_paths_are_joined_with_backslashes) {
    struct join_case {
        const wchar_t* folder;
        const wchar_t* relative;
        const wchar_t* joined;
    };
    const join_case cases[] = {
        {L"\\\\?\\C:\\Zaro", L"textures/a.png", L"\\\\?\\C:\\Zaro\\textures\\a.png"},
        {L"\\\\?\\C:\\Zaro\\", L"textures//a.png", L"\\\\?\\C:\\Zaro\\textures\\a.png"},
        {L"\\\\server\\share", L"licenses/notice.txt", L"\\\\server\\share\\licenses\\notice.txt"},
        {L"C:\\", L"game.exe", L"C:\\game.exe"},
        {L"C:/Zaro/", L"a\\b", L"C:/Zaro/a\\b"},
        {L"C:\\Zaro", L"", L"C:\\Zaro"},
    };
    for (const join_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.folder)) + " + " +
                     testing::PrintToString(std::wstring(row.relative)));
        EXPECT_EQ(joined_with_backslashes(row.folder, row.relative).native(), row.joined);
    }
}

} // namespace
} // namespace zaro
