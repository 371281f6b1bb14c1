#include "session/edition_rule.h"

#include "startup/process_state.h"
#include "support/error_of.h"
#include "support/process_state_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zaro::test {
namespace {

struct edition_case {
    edition_rule rule;
    std::int32_t choice;
    bool preflight;
    std::optional<std::int32_t> chooser_answer; // what the chooser would answer
    // Expected: a refusal, or the result with the settled choice and whether the chooser ran.
    const char* refusal;
    bool goes_on;
    std::int32_t settled;
    bool chooser_ran;
};

constexpr auto original_rule = edition_rule::refuse_remastered_default_original;
constexpr auto remastered_rule = edition_rule::refuse_original_always_remastered;
constexpr auto chooser_rule = edition_rule::version_chooser;

// A choice of -1 is settled to 0 by original_rule and to 1 by remastered_rule, while chooser_rule
// takes the chooser's answer: 1 settles 1, and an empty answer stops with -1 kept. Preflight rows
// don't go on, don't ask the chooser and leave the choice as it came, yet they still refuse a
// wrong edition. Where a choice is already made, the chooser would answer the opposite, so asking
// it by mistake would show.
const edition_case edition_cases[] = {
    // rule, choice, preflight, chooser answer, refusal, goes on, settled, chooser ran
    {original_rule, -1, false, {}, nullptr, true, 0, false},
    {original_rule, 0, false, {}, nullptr, true, 0, false},
    {original_rule, 1, false, {}, remaster_not_included_error, false, 1, false},
    {original_rule, -1, true, {}, nullptr, false, -1, false},
    {original_rule, 0, true, {}, nullptr, false, 0, false},
    {original_rule, 1, true, {}, remaster_not_included_error, false, 1, false},
    {remastered_rule, -1, false, {}, nullptr, true, 1, false},
    {remastered_rule, 1, false, {}, nullptr, true, 1, false},
    {remastered_rule, 0, false, {}, remaster_only_error, false, 0, false},
    {remastered_rule, -1, true, {}, nullptr, false, -1, false},
    {remastered_rule, 1, true, {}, nullptr, false, 1, false},
    {remastered_rule, 0, true, {}, remaster_only_error, false, 0, false},
    {chooser_rule, 0, false, 1, nullptr, true, 0, false},
    {chooser_rule, 1, false, 0, nullptr, true, 1, false},
    {chooser_rule, -1, false, 0, nullptr, true, 0, true},
    {chooser_rule, -1, false, 1, nullptr, true, 1, true},
    {chooser_rule, -1, false, std::nullopt, nullptr, false, -1, true},
    {chooser_rule, -1, true, 1, nullptr, false, -1, false},
    {chooser_rule, 0, true, 1, nullptr, false, 0, false},
    {chooser_rule, 1, true, 0, nullptr, false, 1, false},
};

TEST(edition_rule, each_rule_with_each_choice_and_preflight) {
    for (const edition_case& c : edition_cases) {
        SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(c.rule) << ", choice "
                                        << c.choice << ", preflight " << c.preflight);
        std::int32_t choice = c.choice;
        bool chooser_ran = false;
        const edition_chooser chooser = [&] {
            chooser_ran = true;
            return c.chooser_answer;
        };
        if (c.refusal != nullptr) {
            EXPECT_EQ(error_of([&] { apply_edition_rule(c.rule, c.preflight, choice, chooser); }),
                      c.refusal);
        } else {
            EXPECT_EQ(apply_edition_rule(c.rule, c.preflight, choice, chooser), c.goes_on);
        }
        EXPECT_EQ(choice, c.settled);
        EXPECT_EQ(chooser_ran, c.chooser_ran);
    }
}

// The test programs carry the original-native constants.
TEST(edition_rule, this_build_settles_the_process_wide_choice) {
    const process_state_guard state;
    edition_choice = edition_not_chosen;
    EXPECT_TRUE(apply_edition_rule(false));
    EXPECT_EQ(edition_choice, edition_original);
    edition_choice = edition_remastered;
    EXPECT_THROW(apply_edition_rule(true), std::runtime_error);
}

} // namespace
} // namespace zaro::test
