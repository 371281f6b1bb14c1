#pragma once

#include "editions/manifest_entry.h"

#include <span>
#include <string_view>

namespace zaro {

enum class edition_rule {
    refuse_remastered_default_original, // original-lus, original-native
    refuse_original_always_remastered,  // remastered-lus
    version_chooser,                    // remastered-native
};

// What one edition build carries; everything else is the same in all four.
struct edition_constants {
    std::string_view identifier; // "original-native", ...
    std::wstring_view play_page_title;
    std::string_view game_release_version;
    edition_rule rule;
    // The libultraship runtime builds check the rollback helper, set ZARO_LUS_IMGUI
    // and hand a pending update request to the update helper.
    bool libultraship;
    std::span<const manifest_entry> installed_files_manifest;
};

// Defined once in each edition's own translation unit.
const edition_constants& this_edition();

} // namespace zaro
