#include "foundation/text_conversion.h"

#include "support/error_of.h"
#include "support/reserved_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zaro {
namespace {

using test::error_of;

using namespace std::string_view_literals;

struct conversion_case {
    const char* name;
    // The rows use sv literals because these carry their length: "a\0b"sv has three units, where a
    // plain pointer would end at the NUL.
    std::string_view utf8;
    std::wstring_view wide;
};

// Well-formed text in both directions: nothing is stripped, replaced or cut at a NUL.
const conversion_case well_formed_cases[] = {
    {"empty", ""sv, L""sv},
    {"ascii with spaces and line end", " a b\r\n"sv, L" a b\r\n"sv},
    {"byte-order mark kept",
     "\xEF\xBB\xBF"
     "abc"sv,
     L"\uFEFFabc"sv},
    {"NUL in the middle", "a\0b"sv, L"a\0b"sv},
    {"two-byte letter", "C:\\\xC3\x84"sv, L"C:\\\u00C4"sv},
    {"surrogate pair", "\xF0\x9F\x98\x80"sv, L"\xD83D\xDE00"sv},
    {"highest code point", "\xF4\x8F\xBF\xBF"sv, L"\xDBFF\xDFFF"sv},
};

TEST(text_conversion, well_formed_text_converts_both_ways_unchanged) {
    for (const conversion_case& row : well_formed_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utf8_to_wide(row.utf8), row.wide);
        EXPECT_EQ(wide_to_utf8(row.wide), row.utf8);
    }
}

struct ill_formed_utf8_case {
    const char* name;
    std::string_view bytes;
};

const ill_formed_utf8_case ill_formed_utf8_cases[] = {
    {"lead byte without continuation", "a\xC3\x28"sv},
    {"overlong slash", "\xC0\xAF"sv},
    {"encoded surrogate", "\xED\xA0\x80"sv},
    {"stray continuation byte", "ab\x80"sv},
    {"truncated at the end", "ok\xF0\x9F\x98"sv},
    {"above U+10FFFF", "\xF4\x90\x80\x80"sv},
    {"byte FF", "\xFF"sv},
};

TEST(text_conversion, ill_formed_utf8_is_refused_whole) {
    for (const ill_formed_utf8_case& row : ill_formed_utf8_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(error_of([&] { utf8_to_wide(row.bytes); }), invalid_saved_file_path_error);
    }
}

TEST(text_conversion, unpaired_surrogates_are_refused_whole) {
    for (const std::wstring_view units :
         {L"\xD800"sv, L"a\xDC00z"sv, L"ab\xD83D"sv, L"\xDE00\xD83D"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(units)));
        EXPECT_EQ(error_of([&] { wide_to_utf8(units); }), invalid_text_in_file_path_error);
    }
}

TEST(text_conversion, display_text_never_fails_and_keeps_what_is_well_formed) {
    for (const ill_formed_utf8_case& row : ill_formed_utf8_cases) {
        SCOPED_TRACE(row.name);
        const std::wstring shown = utf8_to_display_text(row.bytes);
        EXPECT_NE(shown.find(L'\uFFFD'), std::wstring::npos);
    }
    // A bad lead byte must not swallow its neighbour: C3 expects a continuation byte, finds '('
    // and is replaced alone, so "(json" stays readable.
    EXPECT_EQ(utf8_to_display_text("Bad \xC3(json\xFF."sv), L"Bad \uFFFD(json\uFFFD.");
    for (const conversion_case& row : well_formed_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utf8_to_display_text(row.utf8), row.wide);
    }
}

// The system takes signed 32-bit counts: 2^32 + 1 bytes beginning with "a" would convert as
// "a", and 2^31 would reach it as a negative count.
TEST(text_conversion, input_beyond_the_32_bit_count_is_refused_not_cut) {
    for (const std::uint64_t length : {std::uint64_t{1} << 31, (std::uint64_t{1} << 32) + 1}) {
        SCOPED_TRACE(length);
        const test::reserved_memory bytes(length, "a");
        const std::string_view utf8(bytes.data(), static_cast<std::size_t>(length));
        EXPECT_EQ(test::error_of([&] { utf8_to_wide(utf8); }), invalid_saved_file_path_error);
        EXPECT_TRUE(utf8_to_display_text(utf8).empty());

        const test::reserved_memory units(length * sizeof(wchar_t), std::string_view("a\0", 2));
        EXPECT_EQ(test::error_of([&] {
                      wide_to_utf8(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()),
                                                     static_cast<std::size_t>(length)));
                  }),
                  invalid_text_in_file_path_error);
    }
}

} // namespace
} // namespace zaro
