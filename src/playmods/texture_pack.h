#pragma once

#include "foundation/strict_json.h"
#include "playmods/mods_settings.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zaro {

inline constexpr const char* ascii_pack_folder_error =
    "Use an ASCII-only external pack folder path with this retained runtime, for example "
    "C:\\ZaroTexturePacks\\MyPack.";
inline constexpr const char* pack_inside_launcher_folders_error =
    "Keep the external pack outside the application and player-data folders.";
inline constexpr const char* pack_folder_required_error =
    "Choose an existing absolute texture pack folder.";
inline constexpr const char* pack_version_error =
    "Require RT64 configuration 3 and hash version 5.";
inline constexpr const char* pack_needs_mappings_error =
    "The pack needs mapped runtime texture hashes.";
inline constexpr const char* invalid_runtime_hash_error = "Invalid or duplicate RT64 runtime hash.";
inline constexpr const char* unsafe_texture_path_error =
    "A texture path is not a safe relative path.";
inline constexpr const char* aliasing_texture_path_error =
    "A texture path escapes or aliases its pack.";
inline constexpr const char* missing_texture_error = "A mapped texture is missing.";
inline constexpr const char* texture_extension_error =
    "Only explicit PNG or DDS texture paths are supported.";
inline constexpr const char* png_signature_error = "Mapped PNG has an invalid signature.";
inline constexpr const char* dds_signature_error = "Mapped DDS has an invalid signature.";
inline constexpr const char* pack_description_shape_error =
    "The pack's rt64.json nests too deeply or holds too many values for a texture pack.";

inline constexpr std::uint64_t pack_description_max_bytes = 33554432;
inline constexpr std::uint64_t texture_file_max_bytes = 134217728;
inline constexpr std::size_t pack_max_mappings = 100000;

// A pack needs four levels and seven values a mapping; these bounds leave room for members
// the launcher ignores, and keep a parse of the largest description far below 512 MiB.
inline constexpr json_limits pack_description_limits{64, 2000000, pack_description_shape_error};

// The mapping count of an enabled external pack, 0 when the pack is off.
std::uint64_t validate_external_pack_settings(const mods_settings& settings,
                                              const std::filesystem::path& application_folder,
                                              const std::filesystem::path& player_data_folder);

// The number of mappings of the pack's rt64.json; raises at the first rule that fails.
std::uint64_t validate_rt64_texture_pack(const std::filesystem::path& folder);

// A relative '/'-separated path that cannot leave or alias its pack. An element that the
// ANSI code page cannot represent raises the file-system library's error.
std::filesystem::path parse_safe_texture_path(std::string_view text);

} // namespace zaro
