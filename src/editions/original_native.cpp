/*
 * Supplies the original-native build with its constants, which this_edition returns by reference.
 */
#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

// The edition record holds only a span over this array, so the array needs the static storage it
// has here.
constexpr manifest_entry manifest[] = {
#include "manifest-original-native.inc"
};
static_assert(std::size(manifest) == 76, "the original-native installation ships 76 files");

constexpr edition_constants edition{
    .identifier = "original-native",
    .play_page_title = L"Zaro 3150 Original",
    .game_release_version = "0.3.2",
    .rule = edition_rule::refuse_remastered_default_original,
    .libultraship = false,
    .installed_files_manifest = manifest,
};

} // namespace

const edition_constants& this_edition() {
    return edition;
}

} // namespace zaro
