#include "playmods/mods_settings.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/durable_writing.h"
#include "foundation/path_rules.h"
#include "foundation/strict_json.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zaro {
namespace {

inline constexpr bounded_read_errors mods_file_errors{
    mods_file_unreadable_error, mods_file_too_large_error, mods_file_incomplete_error};

} // namespace

void assign_mods_settings(mods_settings& target, const mods_settings& source) {
    target.enabled = source.enabled;
    target.folder = source.folder;
}

std::string read_mods_file_limited(const std::filesystem::path& file, std::uint64_t max_bytes) {
    return read_whole_file_limited<std::string>(file, max_bytes, mods_file_errors);
}

void reject_linked_mods_path_element(const std::filesystem::path& p) {
    // The library's own link test, then the attribute that junctions and mount points
    // carry as well.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(p))) {
        throw user_error(linked_mods_path_error);
    }
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        throw user_error(linked_mods_path_error);
    }
}

void reject_linked_mods_path(const std::filesystem::path& p) {
    std::filesystem::path current = p;
    while (!current.empty()) {
        reject_linked_mods_path_element(current);
        std::filesystem::path parent = parent_by_root_rule(current);
        if (parent.native() == current.native()) {
            return;
        }
        current = std::move(parent);
    }
}

mods_settings load_mods_settings(const std::filesystem::path& settings_file) {
    if (std::filesystem::status(settings_file).type() == std::filesystem::file_type::not_found) {
        return {};
    }
    reject_linked_mods_path(settings_file);
    const std::string text = read_mods_file_limited(settings_file, mods_settings_max_bytes);
    const nlohmann::json document = parse_json_strictly(text);
    if (document.at("schema") != 1) {
        throw user_error(unsupported_mods_settings_version_error);
    }
    mods_settings settings;
    settings.enabled = document.at("enabled").get<bool>();
    settings.folder = utf8_to_wide(document.at("folder").get<std::string>());
    return settings;
}

std::string serialize_mods_settings(const mods_settings& settings) {
    std::string folder_text = wide_to_utf8(settings.folder.native());
    // "D:\packs\hd" is stored as "D:/packs/hd", which needs no escaping in JSON; Windows accepts
    // both separators when it is loaded again.
    std::replace(folder_text.begin(), folder_text.end(), '\\', '/');
    const nlohmann::json document = {
        {"schema", 1}, {"enabled", settings.enabled}, {"folder", folder_text}};
    return document.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict) +
           "\n";
}

void save_mods_settings(const std::filesystem::path& player_data_folder,
                        const mods_settings& settings) {
    require_absolute_unlinked_path(player_data_folder);
    const std::string text = serialize_mods_settings(settings);
    const std::filesystem::path temporary =
        player_data_folder / temporary_file_name(L"mods-settings-", L".tmp");
    write_new_file_durably(temporary, text.data(), text.size());
    const std::filesystem::path target = player_data_folder / mods_settings_file_name;
    require_absolute_unlinked_path(target);
    move_over_target_or_remove(temporary, target, cannot_save_mods_settings_error);
}

} // namespace zaro
