#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

constexpr manifest_entry manifest[] = {
#include "manifest-remastered-lus.inc"
};
// The build passes this edition's count from editions/shipped_file_counts.json.
static_assert(std::size(manifest) == ZARO_SHIPPED_FILE_COUNT,
              "the installation holds another number of files than shipped_file_counts.json");

// The game release version is this edition's own: 0.3.3, where the other three carry 0.3.2.
constexpr edition_constants edition{
    .identifier = "remastered-lus",
    .play_page_title = L"Zaro 3150 Remastered libultraship",
    .game_release_version = "0.3.3",
    .rule = edition_rule::refuse_original_always_remastered,
    .libultraship = true,
    .installed_files_manifest = manifest,
};

} // namespace

const edition_constants& this_edition() {
    return edition;
}

} // namespace zaro
