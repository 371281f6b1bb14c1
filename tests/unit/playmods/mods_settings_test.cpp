/*
 * Exercises reading, writing and link checking of the mods settings against real files in
 * temporary folders. Failures are compared as text: error_of runs a callable and gives the message
 * of what it threw, or an empty string when nothing was thrown. The load tests put bytes on disk
 * and look at the parsed result. The save tests start from known previous bytes, provoke a success
 * or a failure, and then check both the target and what else is left in the folder.
 */
#include "playmods/mods_settings.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/durable_writing.h"
#include "foundation/path_rules.h"
#include "foundation/unique_handle.h"
#include "support/error_of.h"
#include "support/links.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;

// Its enabled member is true, so a successful load can be told from the defaults that a missing
// file gives, where enabled is false.
constexpr std::string_view valid_document =
    "{\"enabled\": true, \"folder\": \"D:/Packs/MyPack\", \"schema\": 1}";

// Returns bare file names, so results compare with plain literals. The order of a
// directory_iterator is unspecified: compare whole lists for a single entry, or count matches as
// the last save test does.
std::vector<fs::path> folder_entries(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    return names;
}

struct load_case {
    const char* label;
    std::string content;
    std::optional<mods_settings> expected; // nullopt: error_prefix is expected
    // Compared with starts_with, as the JSON library appends details after the exception id. Every
    // string starts with an empty prefix, so a row without an expected value needs a non-empty one
    // here.
    std::string error_prefix;
};

// An accepted document may carry a byte-order mark and unknown members, and 1.0 counts as schema
// 1. Comments and trailing text are syntax errors. The schema is judged before the other members:
// {"folder": ""} lacks both schema and enabled, and the message names schema.
TEST(load_mods_settings, reads_documents_by_the_rules) {
    const std::vector<load_case> cases = {
        {"escaped backslashes are kept",
         R"({"enabled": true, "folder": "D:\\Packs\\MyPack", "schema": 1})",
         mods_settings{true, L"D:\\Packs\\MyPack"},
         {}},
        {"byte-order mark, any member order, extra members, schema 1.0",
         "\xEF\xBB\xBF {\n\"extra\": [1, {}],\r\n \"schema\": 1.0, \"folder\": \"D:/Caf\xC3\xA9\","
         "\t\"enabled\": false }\n",
         mods_settings{false, L"D:/Caf\u00e9"},
         {}},
        {"empty folder", R"({"enabled": false, "folder": "", "schema": 1})", mods_settings{}, {}},
        {"empty file", "", std::nullopt, "[json.exception.parse_error.101]"},
        {"comment", std::string(valid_document) + " // mine", std::nullopt,
         "[json.exception.parse_error.101]"},
        {"block comment first", "/* mine */" + std::string(valid_document), std::nullopt,
         "[json.exception.parse_error.101]"},
        {"trailing text", std::string(valid_document) + " {}", std::nullopt,
         "[json.exception.parse_error.101]"},
        {"schema as text", R"({"enabled": true, "folder": "", "schema": "1"})", std::nullopt,
         unsupported_mods_settings_version_error},
        {"schema 2", R"({"enabled": true, "folder": "", "schema": 2})", std::nullopt,
         unsupported_mods_settings_version_error},
        {"schema true", R"({"enabled": true, "folder": "", "schema": true})", std::nullopt,
         unsupported_mods_settings_version_error},
        {"schema missing is reported before the missing enabled", R"({"folder": ""})", std::nullopt,
         "[json.exception.out_of_range.403] key 'schema' not found"},
        {"not an object", "[1]", std::nullopt, "[json.exception.type_error.304]"},
        {"enabled as a number", R"({"enabled": 1, "folder": "", "schema": 1})", std::nullopt,
         "[json.exception.type_error.302]"},
        {"folder null", R"({"enabled": true, "folder": null, "schema": 1})", std::nullopt,
         "[json.exception.type_error.302]"},
        {"folder missing", R"({"enabled": true, "schema": 1})", std::nullopt,
         "[json.exception.out_of_range.403] key 'folder' not found"},
    };
    const temporary_folder folder(L"mods-load");
    const fs::path file = folder.path() / L"zaro-mods.json";
    for (const load_case& row : cases) {
        SCOPED_TRACE(row.label);
        write_file(file, row.content);
        if (row.expected) {
            const mods_settings loaded = load_mods_settings(file);
            EXPECT_EQ(loaded.enabled, row.expected->enabled);
            // Compares the native strings because fs::path equality goes element by element and
            // would treat "D:/Packs" and "D:\Packs" as equal on Windows. The loader has to keep
            // the separators as they were written.
            EXPECT_EQ(loaded.folder.native(), row.expected->folder.native());
        } else {
            // The streamed call runs when the check fails, and loads the file a second time to
            // show the actual message.
            EXPECT_TRUE(error_of([&] { load_mods_settings(file); }).starts_with(row.error_prefix))
                << error_of([&] { load_mods_settings(file); });
        }
    }
}

// A missing file gives the default settings, whereas an existing but empty file is a parse error
// in the table above.
TEST(load_mods_settings, missing_file_is_no_pack) {
    const temporary_folder folder(L"mods-missing");
    const mods_settings loaded = load_mods_settings(folder.path() / L"zaro-mods.json");
    EXPECT_FALSE(loaded.enabled);
    EXPECT_TRUE(loaded.folder.empty());
}

TEST(load_mods_settings, refuses_files_over_65536_bytes) {
    const temporary_folder folder(L"mods-size");
    const fs::path file = folder.path() / L"zaro-mods.json";
    std::string content(valid_document);
    // Spaces after the closing brace are legal JSON whitespace, so the size is the one thing that
    // changes. At 65536 bytes the file loads; one more space gets it refused.
    content.resize(65536, ' ');
    write_file(file, content);
    EXPECT_TRUE(load_mods_settings(file).enabled);
    content.push_back(' ');
    write_file(file, content);
    EXPECT_EQ(error_of([&] { load_mods_settings(file); }), mods_file_too_large_error);
}

TEST(load_mods_settings, refuses_links_on_the_way) {
    const temporary_folder folder(L"mods-links");
    const fs::path real = folder.path() / L"real";
    fs::create_directories(real / L"folder-named-like-the-file");
    write_file(real / L"zaro-mods.json", valid_document);

    // The first argument is what the link points to, the second is where the link stands. Here the
    // link is a parent folder of the file, so the check has to cover the whole way and not just
    // the last element.
    const symbolic_link linked_data(real, folder.path() / L"linked-data");
    EXPECT_EQ(
        error_of([&] { load_mods_settings(folder.path() / L"linked-data" / L"zaro-mods.json"); }),
        linked_mods_path_error);

    // The file itself: a link to a folder is what Wine marks as a reparse point.
    const symbolic_link file_link(real / L"folder-named-like-the-file",
                                  folder.path() / L"zaro-mods.json");
    EXPECT_EQ(error_of([&] { load_mods_settings(folder.path() / L"zaro-mods.json"); }),
              linked_mods_path_error);

    // A link whose target is gone counts as a missing file.
    const symbolic_link dangling(folder.path() / L"gone", real / L"dangling.json");
    EXPECT_FALSE(load_mods_settings(real / L"dangling.json").enabled);
}

TEST(reject_linked_mods_path, walks_a_relative_path_along_its_own_elements_only) {
    const temporary_folder folder(L"mods-relative");
    fs::create_directories(folder.path() / L"real" / L"inner");
    const symbolic_link link(folder.path() / L"real", folder.path() / L"link");
    // The current folder belongs to the whole process. Both results are therefore stored as
    // strings first, and the old folder is restored before they are judged and before the
    // temporary folder goes away.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path() / L"link" / L"inner");
    // The current folder was entered through a link, but the path given has the single element
    // "zaro-mods.json", which is no link, so it passes. The second call names "link" as an element
    // of its path and is refused.
    const std::string inside_link = error_of([] { reject_linked_mods_path(L"zaro-mods.json"); });
    fs::current_path(folder.path());
    const std::string through_link =
        error_of([] { reject_linked_mods_path(L"link\\inner\\zaro-mods.json"); });
    fs::current_path(previous);
    EXPECT_EQ(inside_link, "");
    EXPECT_EQ(through_link, linked_mods_path_error);
    // An empty path has no elements to check and passes.
    EXPECT_EQ(error_of([] { reject_linked_mods_path({}); }), "");
}

TEST(read_mods_file_limited, reads_bytes_and_names_its_failures) {
    const temporary_folder folder(L"mods-read");
    write_file(folder.path() / L"empty", "");
    // The explicit length 4 keeps the NUL, at which a plain literal would end. The bytes must come
    // back without line-end translation.
    write_file(folder.path() / L"four", std::string("a\r\n\0", 4));
    // The limit is inclusive: zero bytes fit a limit of 0 and four bytes fit a limit of 4, while
    // four bytes against 3 are refused.
    EXPECT_EQ(read_mods_file_limited(folder.path() / L"empty", 0), "");
    EXPECT_EQ(read_mods_file_limited(folder.path() / L"four", 4), std::string("a\r\n\0", 4));
    EXPECT_EQ(error_of([&] { read_mods_file_limited(folder.path() / L"four", 3); }),
              mods_file_too_large_error);
    // At this level a missing file is an error; load_mods_settings is what turns it into default
    // settings.
    EXPECT_EQ(error_of([&] { read_mods_file_limited(folder.path() / L"none", 10); }),
              mods_file_unreadable_error);
}

// The bytes are fixed down to the two-space indent, the member order and the final line end.
// Backslashes in the folder become slashes, so no escaped backslash is written for them. In the
// last row the é stays as its two UTF-8 bytes, while quotes, the tab and U+0001 are escaped.
TEST(serialize_mods_settings, writes_the_canonical_bytes) {
    const struct {
        mods_settings settings;
        std::string bytes;
    } cases[] = {
        {{true, L"D:\\Packs\\MyPack"},
         "{\n  \"enabled\": true,\n  \"folder\": \"D:/Packs/MyPack\",\n  \"schema\": 1\n}\n"},
        {{false, L""}, "{\n  \"enabled\": false,\n  \"folder\": \"\",\n  \"schema\": 1\n}\n"},
        {{true, L"D:\\Caf\u00e9\\\"q\"\t\x01"},
         "{\n  \"enabled\": true,\n  \"folder\": \"D:/Caf\xC3\xA9/\\\"q\\\"\\t\\u0001\",\n"
         "  \"schema\": 1\n}\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(serialize_mods_settings(row.settings), row.bytes);
    }
}

class save_mods_settings_test : public testing::Test {
protected:
    // Must be declared before target_, whose initializer uses it, since members are initialized in
    // declaration order.
    temporary_folder folder_{L"mods-save"};
    fs::path target_ = folder_.path() / L"zaro-mods.json";
    const std::string previous_ = "previous choices";
};

TEST_F(save_mods_settings_test, replaces_the_file_and_reads_back) {
    write_file(target_, previous_);
    save_mods_settings(folder_.path(), {true, L"D:\\Packs\\MyPack"});
    EXPECT_EQ(read_file(target_), serialize_mods_settings({true, L"D:\\Packs\\MyPack"}));
    // One entry means that the temporary file became the target and did not stay beside it.
    EXPECT_EQ(folder_entries(folder_.path()), std::vector<fs::path>{L"zaro-mods.json"});
    const mods_settings loaded = load_mods_settings(target_);
    EXPECT_TRUE(loaded.enabled);
    // The folder went in with backslashes and comes back with slashes, because that is how
    // serialize_mods_settings writes it.
    EXPECT_EQ(loaded.folder.native(), L"D:/Packs/MyPack");
}

TEST_F(save_mods_settings_test, failed_move_keeps_the_previous_file_and_no_temporary) {
    write_file(target_, previous_);
    // Another handle without delete sharing makes the replacing move fail.
    const unique_file holder(CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Without the open handle the move would succeed and the test would prove nothing, so it stops
    // here. The handle shares reading, which lets read_file open the target further down.
    ASSERT_TRUE(holder);
    EXPECT_EQ(error_of([&] {
                  save_mods_settings(folder_.path(), {true, L"D:\\P"});
              }),
              cannot_save_mods_settings_error);
    EXPECT_EQ(read_file(target_), previous_);
    EXPECT_EQ(folder_entries(folder_.path()), std::vector<fs::path>{L"zaro-mods.json"});
}

TEST_F(save_mods_settings_test, failed_write_keeps_the_previous_file) {
    write_file(target_, previous_);
    // Every temporary name of the next seconds is taken already, so the create-new fails.
    // Wine makes files too slowly for that; the Linux shell makes them in an instant.
    const std::string names = shell_quoted(folder_.path()) + "/mods-settings-" +
                              std::to_string(GetCurrentProcessId()) + "-";
    // The names have the form mods-settings-<process id>-<tick count>.tmp. seq includes both ends,
    // so 5001 names are taken, and the save has to run within those five seconds, counted from
    // before the shell starts.
    const ULONGLONG now = GetTickCount64();
    const std::string range = std::to_string(now) + " " + std::to_string(now + 5000);
    // The folder part is quoted for the shell, but $t has to stay outside the quotes to be
    // expanded. The same holds for the * in the clean-up command.
    run_linux_shell("for t in $(seq " + range + "); do : >" + names + "$t.tmp; done",
                    folder_.path() / L"taken");
    const std::string error = error_of([&] {
        save_mods_settings(folder_.path(), {true, L"D:\\P"});
    });
    run_linux_shell("rm -f " + names + "*.tmp", folder_.path() / L"cleaned");
    EXPECT_EQ(error, cannot_create_new_file_error);
    EXPECT_EQ(read_file(target_), previous_);
}

TEST_F(save_mods_settings_test, refuses_relative_and_linked_places) {
    EXPECT_EQ(error_of([] { save_mods_settings(L"player-data", {}); }),
              absolute_folder_required_error);

    // The link leads back to the same folder, so a temporary file written through it would show up
    // in the count at the end.
    const symbolic_link linked(folder_.path(), folder_.path() / L"linked");
    EXPECT_EQ(error_of([&] { save_mods_settings(folder_.path() / L"linked", {}); }),
              linked_folder_error);

    // The target itself is checked after the temporary file was written; that file stays.
    fs::create_directory(folder_.path() / L"elsewhere");
    const symbolic_link target_link(folder_.path() / L"elsewhere", target_);
    EXPECT_EQ(error_of([&] { save_mods_settings(folder_.path(), {}); }), linked_folder_error);
    std::size_t temporaries = 0;
    for (const fs::path& name : folder_entries(folder_.path())) {
        temporaries += name.native().starts_with(L"mods-settings-") ? 1 : 0;
    }
    // The one temporary comes from the last save. The refusal of the linked folder above added
    // none, so that check runs before anything is written.
    EXPECT_EQ(temporaries, 1u);
}

} // namespace
} // namespace zaro::test
