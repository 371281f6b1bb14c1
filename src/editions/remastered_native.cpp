#include "editions/edition.h"

#include <iterator>

namespace zaro {
namespace {

constexpr manifest_entry manifest[] = {
#include "manifest-remastered-native.inc"
};
// The build passes this edition's count from editions/shipped_file_counts.json.
static_assert(std::size(manifest) == ZARO_SHIPPED_FILE_COUNT,
              "the installation holds another number of files than shipped_file_counts.json");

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
