#include "foundation/strict_json.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zaro::test {
namespace {

using namespace std::string_view_literals;

constexpr char nul_error_end[] =
    ": syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end "
    "of input";

TEST(strict_json, only_white_space_may_follow_the_value) {
    const struct {
        const char* label;
        std::string_view text;
        std::string error; // empty: the document passes
    } rows[] = {
        {"a value alone", "{\"a\": [1, \"x\"]}"sv, ""},
        {"white space after it", "{}\r\n\t \n"sv, ""},
        {"a NUL right after it", "{}\0"sv,
         std::string("[json.exception.parse_error.101] parse error at line 1, column 3") +
             nul_error_end},
        {"a NUL and a second document after white space", "[1]\n  \0{\"enabled\": false}"sv,
         std::string("[json.exception.parse_error.101] parse error at line 2, column 3") +
             nul_error_end},
        {"a NUL after a number", "5 \0\0"sv,
         std::string("[json.exception.parse_error.101] parse error at line 1, column 3") +
             nul_error_end},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(error_of([&] { parse_json_strictly(row.text); }), row.error);
    }
    // The library's own refusals stand: other trailing bytes, a NUL inside the value,
    // comments.
    for (const std::string_view text :
         {"{} x"sv, "[1\0]"sv, "{\"a\": \"x\0\"}"sv, "\0{}"sv, "{} // c"sv, ""sv}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_TRUE(error_of([&] {
                        parse_json_strictly(text);
                    }).starts_with("[json.exception.parse_error.101]"));
    }
    EXPECT_EQ(parse_json_strictly("\xEF\xBB\xBF{\"a\": 1} "sv), nlohmann::json({{"a", 1}}));
}

TEST(strict_json, limits_refuse_depth_and_values_beyond_them) {
    constexpr char exceeded[] = "Too much.";
    const json_limits limits{3, 10, exceeded};
    const struct {
        const char* label;
        std::string_view text;
        std::string error; // empty: passes; else the start of the error
    } rows[] = {
        {"three levels", "[[{\"a\": 1}]]"sv, ""},
        {"four levels", "[[[[]]]]"sv, exceeded},
        {"four levels, the rest unread", "[[[[ this is no JSON"sv, exceeded},
        {"ten values, keys counted", "{\"a\": [1, 2, 3], \"b\": {\"c\": null}}"sv, ""},
        {"eleven values", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]"sv, exceeded},
        {"many values after the depth fell", "[[[]], [[]], [[]], [[]]]"sv, ""},
        {"a syntax error within the limits", "[1, 2,"sv, "[json.exception.parse_error.101]"},
        {"a NUL after the value", "[1]\0[[[[[[[["sv, "[json.exception.parse_error.101]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string error = error_of([&] { parse_json_strictly(row.text, limits); });
        if (row.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_TRUE(error.starts_with(row.error)) << error;
        }
    }
    EXPECT_EQ(error_of([&] { parse_json_strictly("[[[[]]]]"sv, limits); }), exceeded);
}

} // namespace
} // namespace zaro::test
