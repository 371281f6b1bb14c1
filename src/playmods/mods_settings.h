#pragma once

#include <filesystem>

namespace zaro {

// The player's choice of an external texture pack. Only enabled == true counts as on;
// the folder is kept while the pack is off.
struct mods_settings {
    bool enabled = false;
    std::filesystem::path folder;
};

} // namespace zaro
