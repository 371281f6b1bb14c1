#include "playmods/texture_pack.h"

#include "foundation/path_rules.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <string>
#include <system_error>
#include <unordered_set>

namespace zaro {
namespace {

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
    if (wide.empty()) {
        return {};
    }
    const UINT code_page = GetACP();
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* const used_default_slot = utf8 ? nullptr : &used_default;
    const int length = static_cast<int>(wide.size());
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

bool begins_with(const std::string& data, std::string_view signature) {
    return std::string_view(data).starts_with(signature);
}

void check_texture_signature(const std::string& extension, const std::string& data) {
    if (extension == ".png") {
        constexpr std::string_view png_signature("\x89PNG\r\n\x1a\n", 8);
        if (data.size() < 24 || !begins_with(data, png_signature)) {
            throw user_error(png_signature_error);
        }
    } else if (extension == ".dds") {
        if (data.size() < 128 || !begins_with(data, "DDS ")) {
            throw user_error(dds_signature_error);
        }
    } else {
        throw user_error(texture_extension_error);
    }
}

void validate_mapping(const std::filesystem::path& folder, const nlohmann::json& entry,
                      std::unordered_set<std::string>& seen_hashes) {
    std::string hash = entry.at("hashes").at("rt64").get<std::string>();
    fold_ascii_to_lower(hash);
    if (!is_folded_runtime_hash(hash) || !seen_hashes.insert(std::move(hash)).second) {
        throw user_error(invalid_runtime_hash_error);
    }
    const std::filesystem::path relative =
        parse_safe_texture_path(entry.at("path").get<std::string>());
    const std::filesystem::path file = joined_with_backslashes(folder, relative);
    reject_linked_mods_path(file);
    if (!std::filesystem::is_regular_file(std::filesystem::status(file))) {
        throw user_error(missing_texture_error);
    }
    std::string extension = ansi_text(relative.extension());
    fold_ascii_to_lower(extension);
    // Read before the extension is judged: an unreadable or oversized file reports that.
    const std::string data = read_mods_file_limited(file, texture_file_max_bytes);
    check_texture_signature(extension, data);
}

} // namespace

std::uint64_t validate_external_pack_settings(const mods_settings& settings,
                                              const std::filesystem::path& application_folder,
                                              const std::filesystem::path& player_data_folder) {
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
    const nlohmann::json document =
        nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);

    const nlohmann::json& configuration = document.at("configuration");
    if (configuration.at("configurationVersion") != 3 || configuration.at("hashVersion") != 5) {
        throw user_error(pack_version_error);
    }
    const nlohmann::json& textures = document.at("textures");
    if (!textures.is_array() || textures.empty() || textures.size() > pack_max_mappings) {
        throw user_error(pack_needs_mappings_error);
    }
    std::unordered_set<std::string> seen_hashes;
    seen_hashes.reserve(textures.size());
    for (const nlohmann::json& entry : textures) {
        validate_mapping(folder, entry, seen_hashes);
    }
    return textures.size();
}

std::filesystem::path parse_safe_texture_path(std::string_view text) {
    // A NUL would cut the name short in every system call, so the file opened would not be
    // the file named.
    if (text.empty() || text.front() == '/' ||
        text.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        throw user_error(unsafe_texture_path_error);
    }
    std::filesystem::path path(utf8_to_wide(text));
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
