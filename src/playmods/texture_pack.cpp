#include "playmods/texture_pack.h"

#include "foundation/file_identity.h"
#include "foundation/path_rules.h"
#include "foundation/strict_json.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace zaro {
namespace {

// Lets hashes and extensions that differ only in ASCII case compare equal, whatever the locale:
// ".PNG" becomes ".png".
void fold_ascii_to_lower(std::string& text) {
    for (char& byte : text) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
}

// The element as the game's narrow file APIs would see it. Best-fit mapping is refused, so
// that no character can turn into a '.', a separator or another name on the way.
std::string ansi_text(const std::filesystem::path& element) {
    const std::wstring& wide = element.native();
    // WideCharToMultiByte reports a length of zero as an error, so an empty element is answered
    // first.
    if (wide.empty()) {
        return {};
    }
    const UINT code_page = GetACP();
    const bool utf8 = code_page == CP_UTF8;
    // For UTF-8 the call accepts neither WC_NO_BEST_FIT_CHARS nor a used-default pointer and would
    // fail, so both depend on the code page.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* const used_default_slot = utf8 ? nullptr : &used_default;
    const int length = static_cast<int>(wide.size());
    // The first call only measures. It gives 0 on failure, while used_default reports a character
    // that the code page lacks.
    const int bytes = WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0,
                                          nullptr, used_default_slot);
    if (bytes == 0 || used_default) {
        throw std::filesystem::filesystem_error(
            "Cannot convert a path element to the system code page", element,
            std::error_code(ERROR_NO_UNICODE_TRANSLATION, std::system_category()));
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), length, text.data(), bytes, nullptr,
                        nullptr);
    return text;
}

// Expects text already folded to lower case; an upper-case digit is refused here.
bool is_folded_runtime_hash(const std::string& hash) {
    if (hash.size() != 16) {
        return false;
    }
    for (const char byte : hash) {
        if (!((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f'))) {
            return false;
        }
    }
    return true;
}

// What the signature rules need to know of a file's content.
struct texture_signatures {
    bool png = false;
    bool dds = false;
};

texture_signatures signatures_of(const std::string& data) {
    const std::string_view content(data);
    constexpr std::string_view png_signature("\x89PNG\r\n\x1a\n", 8);
    return {data.size() >= 24 && content.starts_with(png_signature),
            data.size() >= 128 && content.starts_with("DDS ")};
}

void check_texture_signature(const std::string& extension, texture_signatures signatures) {
    if (extension == ".png") {
        if (!signatures.png) {
            throw user_error(png_signature_error);
        }
    } else if (extension == ".dds") {
        if (!signatures.dds) {
            throw user_error(dds_signature_error);
        }
    } else {
        throw user_error(texture_extension_error);
    }
}

// One validation's working state: the hashes seen, the folders that passed the link rule
// with their ancestors, and what each file already checked held, by the texture path as
// written and by the file's identity.
struct pack_checks {
    std::unordered_set<std::string> seen_hashes;
    std::unordered_set<std::wstring> unlinked_folders;
    std::unordered_map<std::wstring, texture_signatures> paths_checked;
    std::map<file_identity, texture_signatures> files_read;
};

// Reads the file unless this validation has read it already; without an identity it reads.
// Links and mount points on the way are refused before, so every texture lies on the volume
// of its pack.
texture_signatures read_texture_signatures(const std::filesystem::path& file, pack_checks& checks) {
    const std::optional<file_identity> identity = identity_of_file(file);
    if (identity) {
        if (const auto found = checks.files_read.find(*identity);
            found != checks.files_read.end()) {
            return found->second;
        }
    }
    const texture_signatures signatures =
        signatures_of(read_mods_file_limited(file, texture_file_max_bytes));
    if (identity) {
        checks.files_read.emplace(*identity, signatures);
    }
    return signatures;
}

// The link, kind and read rules of one texture path, applied once per path text: a text
// seen before names the same file, which passed them.
texture_signatures check_texture_file(const std::filesystem::path& folder,
                                      const std::filesystem::path& relative, pack_checks& checks) {
    if (const auto found = checks.paths_checked.find(relative.native());
        found != checks.paths_checked.end()) {
        return found->second;
    }
    const std::filesystem::path file = joined_with_backslashes(folder, relative);
    // The link rule on the file and its ancestors, each folder once.
    reject_linked_mods_path_element(file);
    if (const std::filesystem::path parent = parent_by_root_rule(file);
        checks.unlinked_folders.insert(parent.native()).second) {
        reject_linked_mods_path(parent);
    }
    if (!std::filesystem::is_regular_file(std::filesystem::status(file))) {
        throw user_error(missing_texture_error);
    }
    const texture_signatures signatures = read_texture_signatures(file, checks);
    checks.paths_checked.emplace(relative.native(), signatures);
    return signatures;
}

void validate_mapping(const std::filesystem::path& folder, const nlohmann::json& entry,
                      pack_checks& checks) {
    std::string hash = entry.at("hashes").at("rt64").get<std::string>();
    fold_ascii_to_lower(hash);
    if (!is_folded_runtime_hash(hash) || !checks.seen_hashes.insert(std::move(hash)).second) {
        throw user_error(invalid_runtime_hash_error);
    }
    const std::filesystem::path relative =
        parse_safe_texture_path(entry.at("path").get<std::string>());
    // Read before the extension is judged: an unreadable or oversized file reports that.
    const texture_signatures signatures = check_texture_file(folder, relative, checks);
    std::string extension = ansi_text(relative.extension());
    fold_ascii_to_lower(extension);
    check_texture_signature(extension, signatures);
}

} // namespace

std::uint64_t validate_external_pack_settings(const mods_settings& settings,
                                              const std::filesystem::path& application_folder,
                                              const std::filesystem::path& player_data_folder) {
    // A disabled pack is not looked at, so a folder that has since vanished raises no error.
    if (!settings.enabled) {
        return 0;
    }
    for (const wchar_t unit : settings.folder.native()) {
        if (unit >= 128) {
            throw user_error(ascii_pack_folder_error);
        }
    }
    if (path_is_same_or_inside(settings.folder, application_folder) ||
        path_is_same_or_inside(settings.folder, player_data_folder)) {
        throw user_error(pack_inside_launcher_folders_error);
    }
    return validate_rt64_texture_pack(settings.folder);
}

std::uint64_t validate_rt64_texture_pack(const std::filesystem::path& folder) {
    if (!is_absolute_windows_path(folder) ||
        !std::filesystem::is_directory(std::filesystem::status(folder))) {
        throw user_error(pack_folder_required_error);
    }
    reject_linked_mods_path(folder);
    const std::filesystem::path description = folder / L"rt64.json";
    reject_linked_mods_path(description);
    const std::string text = read_mods_file_limited(description, pack_description_max_bytes);
    const nlohmann::json document = parse_json_strictly(text, pack_description_limits);

    const nlohmann::json& configuration = document.at("configuration");
    if (configuration.at("configurationVersion") != 3 || configuration.at("hashVersion") != 5) {
        throw user_error(pack_version_error);
    }
    const nlohmann::json& textures = document.at("textures");
    if (!textures.is_array() || textures.empty() || textures.size() > pack_max_mappings) {
        throw user_error(pack_needs_mappings_error);
    }
    pack_checks checks;
    checks.seen_hashes.reserve(textures.size());
    for (const nlohmann::json& entry : textures) {
        validate_mapping(folder, entry, checks);
    }
    return textures.size();
}

// Tests the raw text first, then each element in its ANSI form. The search set has an explicit
// length of 3, without which it would end before its NUL.
std::filesystem::path parse_safe_texture_path(std::string_view text) {
    // A NUL would cut the name short in every system call, so the file opened would not be
    // the file named.
    if (text.empty() || text.front() == '/' ||
        text.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        throw user_error(unsafe_texture_path_error);
    }
    std::filesystem::path path(utf8_to_wide(text));
    // "a/../b.png" fails at its second element, and "a/" fails because a trailing separator yields
    // an empty last one. Windows drops trailing dots and spaces, so "a." would name the same file
    // as "a".
    for (const std::filesystem::path& element : path) {
        const std::string narrow = ansi_text(element);
        if (narrow.empty() || narrow == "." || narrow == ".." || narrow.back() == '.' ||
            narrow.back() == ' ') {
            throw user_error(aliasing_texture_path_error);
        }
    }
    return path;
}

} // namespace zaro
