/*
 * Supplies the remastered-native build with its constants and is the one edition whose rule is
 * version_chooser.
 */
#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

constexpr manifest_entry manifest[] = {
#include "manifest-remastered-native.inc"
};
static_assert(std::size(manifest) == 6034, "the remastered-native installation ships 6034 files");

constexpr edition_constants edition{
    .identifier = "remastered-native",
    .play_page_title = L"Zaro 3150 Remastered",
    .game_release_version = "0.3.2",
    .rule = edition_rule::version_chooser,
    .libultraship = false,
    .installed_files_manifest = manifest,
};

} // namespace

// Each edition unit defines this same function, so an executable can link just one of them.
const edition_constants& this_edition() {
    return edition;
}

} // namespace zaro
