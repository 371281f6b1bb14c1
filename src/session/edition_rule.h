#pragma once

#include "editions/edition.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zaro {

inline constexpr const char* remaster_not_included_error =
    "Remaster textures are not included in this installation.";
inline constexpr const char* remaster_only_error =
    "This package launches Remaster only. Use the separate Original installation for "
    "original visuals.";

// Asks the player for an edition; none when no choice was made.
using edition_chooser = std::function<std::optional<std::int32_t>()>;

// One build's rule over choice (-1, 0 or 1). Returns whether the session goes on; raises
// the refusal. The chooser runs only for the version_chooser rule outside a preflight.
bool apply_edition_rule(edition_rule rule, bool preflight, std::int32_t& choice,
                        const edition_chooser& chooser);

// This build's rule over edition_choice, with choose_version as the chooser.
bool apply_edition_rule(bool preflight);

} // namespace zaro
