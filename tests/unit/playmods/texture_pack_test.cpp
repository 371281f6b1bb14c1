#include "playmods/texture_pack.h"

#include "foundation/text_conversion.h"
#include "support/error_of.h"
#include "support/links.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zaro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// Just the signature is real; the rest is zero bytes, so a test can pick a size right at the
// limit. 24 bytes are accepted and 23 refused. A size below 8 would cut the signature itself.
std::string png(std::size_t size) {
    std::string bytes = png_signature;
    bytes.resize(size, '\0');
    return bytes;
}

// The trailing space belongs to the four-byte signature. The limit here is 128 bytes: 127 are
// refused even though the signature is right.
std::string dds(std::size_t size) {
    std::string bytes = "DDS ";
    bytes.resize(size, '\0');
    return bytes;
}

std::string hash_number(std::size_t n) {
    // Sixteen hex digits and the terminating NUL. Padding with zeros gives each number the full
    // length that a hash must have: 10 becomes 000000000000000a.
    char text[17];
    std::snprintf(text, sizeof(text), "%016zx", n);
    return text;
}

// The JSON library reads a braced list as an object when every element is a pair that starts with
// a string, and as an array otherwise. The nested braces in this file rely on that.
json mapping(const std::string& hash, const std::string& path) {
    return {{"hashes", {{"rt64", hash}}}, {"path", path}};
}

// Takes any JSON value for textures, not just an array, so that rows can pass an empty list or an
// object and keep valid versions around it.
json pack_document(json textures) {
    return {{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}},
            {"textures", std::move(textures)}};
}

using hashed_path = std::pair<std::string, std::string>;

// Keeps the order and any duplicates of the entries, since tests depend on which entry fails first
// and on repeated hashes.
std::string description_with_hashes(std::vector<hashed_path> entries) {
    json textures = json::array();
    for (const auto& [hash, path] : entries) {
        textures.push_back(mapping(hash, path));
    }
    return pack_document(std::move(textures)).dump();
}

// A pack of one mapping per texture path, each with its own hash.
std::string description_of(std::vector<std::string> paths) {
    std::vector<hashed_path> entries;
    for (const std::string& path : paths) {
        // The hash is the index of the entry: size() is read before the new entry is added, so the
        // first path gets 0 and the second 1. The same path twice still yields two distinct
        // hashes.
        entries.emplace_back(hash_number(entries.size()), path);
    }
    return description_with_hashes(entries);
}

// An array holding an array, levels deep.
json nested_arrays(std::size_t levels) {
    json value = json::array();
    for (std::size_t level = 1; level < levels; ++level) {
        value = json::array({std::move(value)});
    }
    return value;
}

class texture_pack_test : public testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {application_, player_data_, pack_}) {
            fs::create_directories(folder);
        }
        // A folder with a texture's name, to show that a matching extension is not enough. This
        // call also makes the textures folder that a.png is written into next.
        fs::create_directories(pack_ / L"textures" / L"sub.png");
        write_texture(L"textures/a.png", png(24));
        write_texture(L"b.dds", dds(128));
        write_texture(L"A.PNG", png(30));
        // For fs::path a name that begins with its sole dot has no extension, so this file is
        // refused although its content is a valid PNG.
        write_texture(L".png", png(24));
        // Valid PNG content under another extension: the name alone causes the refusal.
        write_texture(L"x.jpg", png(24));
        write_texture(L"short.png", png(23));
        write_texture(L"short.dds", dds(127));
        // Well above the 128-byte minimum, so the wrong signature is the reason for the refusal,
        // not the size.
        write_texture(L"png-in.dds", png(200));
    }

    void write_texture(const fs::path& relative, const std::string& bytes) {
        write_file(pack_ / relative, bytes);
    }
    void write_description(const std::string& text) { write_file(pack_ / L"rt64.json", text); }

    // Runs with the settings switched on and the fixture's two launcher folders. It throws on a
    // refused pack; validation_error wraps it for tests that expect a message.
    std::uint64_t validate(const fs::path& folder) {
        return validate_external_pack_settings({true, folder}, application_, player_data_);
    }
    std::string validation_error(const fs::path& folder) {
        return error_of([&] { validate(folder); });
    }

    // Has to stay the first member, because the three paths below are initialized from it.
    temporary_folder root_{L"pack"};
    fs::path application_ = root_.path() / L"app";
    fs::path player_data_ = root_.path() / L"data";
    fs::path pack_ = root_.path() / L"pack";
};

// Both folders would break a rule if the settings were on: the first is not ASCII, the second is
// the launcher's own. No description exists either, yet the result is 0 mappings and no error.
TEST_F(texture_pack_test, settings_that_are_off_touch_nothing) {
    EXPECT_EQ(validate_external_pack_settings({false, L"Q:\\Caf\u00e9\\none"}, application_,
                                              player_data_),
              0u);
    EXPECT_EQ(validate_external_pack_settings({false, application_}, application_, player_data_),
              0u);
}

// The ASCII rule comes first, then the rule against the launcher's folders, then the demand for an
// existing absolute folder. For example, application_ / "packs" / "mine" does not exist, but is
// reported as lying inside the launcher, and a non-ASCII name below application_ is reported as
// not ASCII.
TEST_F(texture_pack_test, folder_rules_come_in_their_order) {
    write_description(description_of({"textures/a.png"}));
    // The upper-case spelling names the same folder on Windows, so the containment rule must
    // ignore case.
    std::wstring upper_application = application_.native();
    for (wchar_t& unit : upper_application) {
        unit = static_cast<wchar_t>(towupper(unit));
    }
    const struct {
        fs::path folder;
        const char* error;
    } cases[] = {
        {pack_ / L"caf\u00e9", ascii_pack_folder_error}, // also when it does not exist
        {application_ / L"caf\u00e9", ascii_pack_folder_error},
        {pack_ / L"\U0001F600", ascii_pack_folder_error},
        {application_, pack_inside_launcher_folders_error},
        {upper_application, pack_inside_launcher_folders_error},
        {application_ / L"packs" / L"mine", pack_inside_launcher_folders_error},
        {player_data_, pack_inside_launcher_folders_error},
        {player_data_ / L"mine", pack_inside_launcher_folders_error},
        {pack_ / L"rt64.json", pack_folder_required_error},
        {pack_ / L"missing", pack_folder_required_error},
        {L"Packs", pack_folder_required_error},
        {L"Q:Packs", pack_folder_required_error},
        {L"\\Packs", pack_folder_required_error},
        {L"", pack_folder_required_error},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.folder.string());
        EXPECT_EQ(validation_error(row.folder), row.error);
    }
    // A relative folder counts from the current folder for the containment rule.
    EXPECT_EQ(error_of([&] {
                  validate_external_pack_settings({true, L"."}, fs::current_path(), player_data_);
              }),
              pack_inside_launcher_folders_error);
    // The same description passes with the proper folder, so the refusals above were due to the
    // folder alone.
    EXPECT_EQ(validate(pack_), 1u);
}

TEST_F(texture_pack_test, description_rules_and_messages) {
    const json valid_mapping = mapping(hash_number(0), "textures/a.png");
    const struct {
        const char* label;
        std::string description;
        std::uint64_t count; // when no error is expected
        std::string error_prefix;
    } cases[] = {
        {"one mapping", description_of({"textures/a.png"}), 1, {}},
        {"versions as floating numbers",
         json{{"configuration", {{"configurationVersion", 3.0}, {"hashVersion", 5.0}}},
              {"textures", {valid_mapping}},
              {"other", {1, 2}}}
             .dump(),
         1,
         {}},
        {"syntax error", "{\"configuration\": ", 0, "[json.exception.parse_error.101]"},
        {"a NUL and more after the description",
         description_of({"textures/a.png"}) + std::string("\0{}", 3), 0,
         "[json.exception.parse_error.101]"},
        {"an ignored member nested to the bound",
         json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}},
              {"textures", {valid_mapping}},
              {"other", nested_arrays(63)}}
             .dump(),
         1,
         {}},
        {"an ignored member nested beyond the bound",
         json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}},
              {"textures", {valid_mapping}},
              {"other", nested_arrays(64)}}
             .dump(),
         0, pack_description_shape_error},
        {"comment", description_of({"textures/a.png"}) + "// c", 0,
         "[json.exception.parse_error.101]"},
        {"not an object", "[]", 0, "[json.exception.type_error.304]"},
        {"configuration missing", json{{"textures", {valid_mapping}}}.dump(), 0,
         "[json.exception.out_of_range.403] key 'configuration' not found"},
        {"configuration version as text",
         json{{"configuration", {{"configurationVersion", "3"}, {"hashVersion", 5}}},
              {"textures", {valid_mapping}}}
             .dump(),
         0, pack_version_error},
        {"configuration version is judged before a missing hash version",
         json{{"configuration", {{"configurationVersion", 2}}}, {"textures", {valid_mapping}}}
             .dump(),
         0, pack_version_error},
        {"hash version 4",
         json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 4}}},
              {"textures", {valid_mapping}}}
             .dump(),
         0, pack_version_error},
        {"hash version missing",
         json{{"configuration", {{"configurationVersion", 3}}}, {"textures", {valid_mapping}}}
             .dump(),
         0, "[json.exception.out_of_range.403] key 'hashVersion' not found"},
        {"textures missing",
         json{{"configuration", {{"configurationVersion", 3}, {"hashVersion", 5}}}}.dump(), 0,
         "[json.exception.out_of_range.403] key 'textures' not found"},
        {"textures empty", pack_document(json::array()).dump(), 0, pack_needs_mappings_error},
        {"textures an object", pack_document(json::object({{"a", valid_mapping}})).dump(), 0,
         pack_needs_mappings_error},
        {"entry not an object", pack_document({"textures/a.png"}).dump(), 0,
         "[json.exception.type_error.304]"},
        {"hashes missing", pack_document({{{"path", "textures/a.png"}}}).dump(), 0,
         "[json.exception.out_of_range.403] key 'hashes' not found"},
        {"hash a number", pack_document({{{"hashes", {{"rt64", 1}}}, {"path", "a.png"}}}).dump(), 0,
         "[json.exception.type_error.302]"},
        {"path missing", pack_document({{{"hashes", {{"rt64", hash_number(0)}}}}}).dump(), 0,
         "[json.exception.out_of_range.403] key 'path' not found"},
        {"upper-case hash",
         description_with_hashes({{"ABCDEF0123456789", "textures/a.png"}}),
         1,
         {}},
        {"hashes that differ in case only",
         description_with_hashes(
             {{"ABCDEF0123456789", "textures/a.png"}, {"abcdef0123456789", "textures/a.png"}}),
         0, invalid_runtime_hash_error},
        {"15 digits", description_with_hashes({{"0123456789abcde", "textures/a.png"}}), 0,
         invalid_runtime_hash_error},
        {"17 digits", description_with_hashes({{"0123456789abcdef0", "textures/a.png"}}), 0,
         invalid_runtime_hash_error},
        {"0x prefix", description_with_hashes({{"0x0123456789abcd", "textures/a.png"}}), 0,
         invalid_runtime_hash_error},
        {"a g", description_with_hashes({{"0123456789abcdeg", "textures/a.png"}}), 0,
         invalid_runtime_hash_error},
        {"the first failing entry decides",
         description_with_hashes({{"bad", "missing.png"}, {hash_number(1), "textures/a.png"}}), 0,
         invalid_runtime_hash_error},
        {"one file for two hashes", description_of({"textures/a.png", "textures/a.png"}), 2, {}},
        {"unsafe path", description_of({"textures/a.png", "textures\\a.png"}), 0,
         unsafe_texture_path_error},
        {"aliasing path", description_of({"textures/../textures/a.png"}), 0,
         aliasing_texture_path_error},
        {"missing file", description_of({"textures/none.png"}), 0, missing_texture_error},
        {"a folder", description_of({"textures/sub.png"}), 0, missing_texture_error},
        {"upper-case extension", description_of({"A.PNG"}), 1, {}},
        {"dds", description_of({"b.dds"}), 1, {}},
        {"no extension", description_of({".png"}), 0, texture_extension_error},
        {"other extension", description_of({"x.jpg"}), 0, texture_extension_error},
        {"23-byte png", description_of({"short.png"}), 0, png_signature_error},
        {"127-byte dds", description_of({"short.dds"}), 0, dds_signature_error},
        {"png content in a dds", description_of({"png-in.dds"}), 0, dds_signature_error},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        write_description(row.description);
        const std::string error = validation_error(pack_);
        if (row.error_prefix.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(validate(pack_), row.count);
        } else {
            EXPECT_TRUE(error.starts_with(row.error_prefix)) << error;
        }
    }
    fs::remove(pack_ / L"rt64.json");
    EXPECT_EQ(validation_error(pack_), mods_file_unreadable_error);
}

TEST_F(texture_pack_test, one_file_under_several_names_is_judged_by_each_name) {
    // A hard link gives the PNG a second name, with another extension.
    ASSERT_TRUE(CreateHardLinkW((pack_ / L"png-link.dds").c_str(),
                                (pack_ / L"textures" / L"a.png").c_str(), nullptr));
    const struct {
        const char* label;
        std::vector<std::string> paths;
        std::uint64_t count;
        std::string error;
    } cases[] = {
        {"letter case and separators",
         {"textures/a.png", "TEXTURES/A.PNG", "textures//a.png", "textures/a.png"},
         4,
         {}},
        {"the same file as a dds", {"textures/a.png", "png-link.dds"}, 0, dds_signature_error},
        {"the dds name first", {"png-link.dds", "textures/a.png"}, 0, dds_signature_error},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        write_description(description_of(row.paths));
        EXPECT_EQ(validation_error(pack_), row.error);
        if (row.error.empty()) {
            EXPECT_EQ(validate(pack_), row.count);
        }
    }
}

TEST_F(texture_pack_test, links_on_the_way_are_refused) {
    write_description(description_of({"textures/a.png"}));
    fs::create_directories(root_.path() / L"real" / L"folder");
    // A valid texture behind the link, so the refusal below cannot come from missing or bad
    // content.
    write_file(root_.path() / L"real" / L"a.png", png(24));
    const symbolic_link linked_pack(pack_, root_.path() / L"linked-pack");
    EXPECT_EQ(validation_error(root_.path() / L"linked-pack"), linked_mods_path_error);

    const symbolic_link linked_textures(root_.path() / L"real", pack_ / L"linked");
    // The first entry is fine, so the error comes from the second, where a folder inside the pack
    // is a link.
    write_description(description_of({"textures/a.png", "linked/a.png"}));
    EXPECT_EQ(validation_error(pack_), linked_mods_path_error);

    // The real description has to go first, as the link takes its name. The link points to a
    // folder, as in the settings tests.
    fs::remove(pack_ / L"rt64.json");
    const symbolic_link linked_description(root_.path() / L"real" / L"folder",
                                           pack_ / L"rt64.json");
    EXPECT_EQ(validation_error(pack_), linked_mods_path_error);
}

TEST_F(texture_pack_test, size_limits_are_inclusive) {
    std::string description = description_of({"textures/a.png"});
    description.resize(pack_description_max_bytes, ' ');
    write_description(description);
    EXPECT_EQ(validate(pack_), 1u);
    description.push_back(' ');
    write_description(description);
    EXPECT_EQ(validation_error(pack_), mods_file_too_large_error);

    // Sparse files: only the signature is written.
    write_texture(L"big.png", png(24));
    resize_file_sparse(pack_ / L"big.png", texture_file_max_bytes);
    write_texture(L"too-big.jpg", png(24));
    resize_file_sparse(pack_ / L"too-big.jpg", texture_file_max_bytes + 1);
    write_description(description_of({"big.png"}));
    EXPECT_EQ(validate(pack_), 1u);
    // The size is judged before the extension.
    write_description(description_of({"too-big.jpg"}));
    EXPECT_EQ(validation_error(pack_), mods_file_too_large_error);
}

TEST_F(texture_pack_test, takes_up_to_100000_mappings) {
    const auto description_with = [](std::size_t count) {
        std::string text =
            R"({"configuration": {"configurationVersion": 3, "hashVersion": 5}, "textures": [)";
        // All entries share one texture and differ in their hash, as duplicates would be refused.
        // An entry takes 58 bytes with its comma, so the full text must also fit
        // pack_description_max_bytes, or the size error would hide the limit tested here.
        for (std::size_t i = 0; i < count; ++i) {
            text += (i == 0 ? "" : ",");
            text += R"({"hashes": {"rt64": ")" + hash_number(i) + R"("}, "path": "b.dds"})";
        }
        return text + "]}";
    };
    write_description(description_with(pack_max_mappings));
    EXPECT_EQ(validate(pack_), pack_max_mappings);
    write_description(description_with(pack_max_mappings + 1));
    // Too many mappings give the same error as an empty list.
    EXPECT_EQ(validation_error(pack_), pack_needs_mappings_error);
}

// Two errors are told apart. The unsafe paths have a backslash, a colon, a leading slash or a NUL,
// or are empty. The aliasing ones have a "." or ".." element, end in a slash, or have an element
// ending in a dot or a space, which Windows drops, so that "textures." would open "textures". A
// doubled slash inside the path is accepted.
TEST(parse_safe_texture_path, keeps_paths_inside_their_pack) {
    const struct {
        std::string text;
        const char* error; // nullptr: the path passes
    } cases[] = {
        {"textures/a.png", nullptr},
        {"textures//a.png", nullptr},
        {"A.PNG", nullptr},
        {"caf\xC3\xA9/a b.png", nullptr},
        {"textures\\a.png", unsafe_texture_path_error},
        {"D:/a.png", unsafe_texture_path_error},
        {"a:b.png", unsafe_texture_path_error},
        {"/a.png", unsafe_texture_path_error},
        {"", unsafe_texture_path_error},
        {std::string("a.png\0.dds", 10), unsafe_texture_path_error},
        {"textures/../a.png", aliasing_texture_path_error},
        {"./a.png", aliasing_texture_path_error},
        {"..", aliasing_texture_path_error},
        {"textures/", aliasing_texture_path_error},
        {"textures./a.png", aliasing_texture_path_error},
        {"textures /a.png", aliasing_texture_path_error},
        {"a.png.", aliasing_texture_path_error},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        if (row.error == nullptr) {
            // An accepted path comes back exactly as written, with its forward slashes and even
            // the doubled one, so the native string is compared rather than the path.
            EXPECT_EQ(parse_safe_texture_path(row.text).native(), utf8_to_wide(row.text));
        } else {
            EXPECT_EQ(error_of([&] { parse_safe_texture_path(row.text); }), row.error);
        }
    }
}

TEST(parse_safe_texture_path, refuses_elements_the_code_page_cannot_hold) {
    // Which characters can be held depends on the active code page, so with another one the rows
    // would prove nothing. GTEST_SKIP leaves the test at once.
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows assume the Western code page";
    }
    // U+FF0E would become a '.' by best fit, so "a" + U+FF0E would alias "a".
    for (const std::string text : {"textures/\xE4\xB8\xAD.png", "a\xEF\xBC\x8E/b.png"}) {
        SCOPED_TRACE(text);
        // The refusal surfaces as the standard library's exception type, not as one of the two
        // path messages, so the type is checked here and not the text.
        EXPECT_THROW(parse_safe_texture_path(text), fs::filesystem_error);
    }
}

} // namespace
} // namespace zaro::test
