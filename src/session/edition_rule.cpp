/*
 * Settles which edition a session uses and whether it goes on. A refused edition throws even in a
 * preflight, which otherwise returns false before the choice is changed or the chooser runs. The
 * short overload works on the process-wide edition_choice, so the settled value is left there.
 */
#include "session/edition_rule.h"

#include "foundation/user_error.h"
#include "session/version_chooser.h"
#include "startup/process_state.h"

namespace zaro {

bool apply_edition_rule(edition_rule rule, bool preflight, std::int32_t& choice,
                        const edition_chooser& chooser) {
    switch (rule) {
    case edition_rule::refuse_remastered_default_original:
        if (choice == edition_remastered) {
            throw user_error(remaster_not_included_error);
        }
        if (preflight) {
            return false;
        }
        // A choice of -1 becomes the original edition; an explicit 0 stays as it is.
        if (choice < 0) {
            choice = edition_original;
        }
        return true;
    case edition_rule::refuse_original_always_remastered:
        if (choice == edition_original) {
            throw user_error(remaster_only_error);
        }
        if (preflight) {
            return false;
        }
        choice = edition_remastered;
        return true;
    case edition_rule::version_chooser:
        if (preflight) {
            return false;
        }
        if (choice >= 0) {
            return true;
        }
        // Without an answer, choice keeps its negative value and the session ends.
        if (const std::optional<std::int32_t> chosen = chooser()) {
            choice = *chosen;
            return true;
        }
        return false;
    }
    return false;
}

bool apply_edition_rule(bool preflight) {
    return apply_edition_rule(this_edition().rule, preflight, edition_choice, choose_version);
}

} // namespace zaro
