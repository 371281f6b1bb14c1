#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

constexpr manifest_entry manifest[] = {
#include "manifest-original-lus.inc"
};
// The build passes this edition's count from editions/shipped_file_counts.json.
static_assert(std::size(manifest) == ZARO_SHIPPED_FILE_COUNT,
              "the installation holds another number of files than shipped_file_counts.json");

constexpr edition_constants edition{
    .identifier = "original-lus",
    .play_page_title = L"Zaro 3150 Original libultraship",
    .game_release_version = "0.3.2",
    .rule = edition_rule::refuse_remastered_default_original,
    .libultraship = true,
    .installed_files_manifest = manifest,
};

} // namespace

const edition_constants& this_edition() {
    return edition;
}

} // namespace zaro
