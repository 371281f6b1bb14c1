/*
 * Supplies the remastered-lus build with its constants, the compiled-in file manifest among them,
 * through this_edition.
 */
#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

constexpr manifest_entry manifest[] = {
#include "manifest-remastered-lus.inc"
};
static_assert(std::size(manifest) == 6037, "the remastered-lus installation ships 6037 files");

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
