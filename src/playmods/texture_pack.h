#pragma once

#include "playmods/mods_settings.h"

#include <cstdint>
#include <filesystem>

namespace zaro {

// The mapping count of an enabled external pack, 0 when the pack is off.
std::uint64_t validate_external_pack_settings(const mods_settings& settings,
                                              const std::filesystem::path& application_folder,
                                              const std::filesystem::path& player_data_folder);

} // namespace zaro
