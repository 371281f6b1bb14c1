#include "foundation/checksum.h"

#include "support/error_of.h"
#include "support/reserved_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace zaro {
namespace {

using test::error_of;

TEST(checksum, known_digests_as_lower_case_hex) {
    struct digest_case {
        const wchar_t* algorithm;
        const char* message;
        const char* digest;
    };
    const digest_case cases[] = {
        {L"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {L"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {L"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {L"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const digest_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.algorithm)) + " of \"" + row.message +
                     "\"");
        // The length stops at the terminating zero, so the empty message is hashed with a valid
        // pointer and length 0. The next test passes a null pointer instead and expects the same
        // digest.
        EXPECT_EQ(
            hash_bytes_hex(row.message, std::char_traits<char>::length(row.message), row.algorithm),
            row.digest);
    }
}

TEST(checksum, empty_range_may_come_without_data) {
    EXPECT_EQ(hash_bytes_hex(nullptr, 0, L"SHA256"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(checksum, failures_raise_their_sentences) {
    struct failure_case {
        const wchar_t* algorithm;
        const char* sentence;
    };
    const failure_case cases[] = {
        {L"NOT-A-HASH", checksum_service_unavailable_error},
        // A cipher opens, but has no digest length.
        {L"AES", checksum_prepare_error},
    };
    for (const failure_case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.algorithm)));
        EXPECT_EQ(error_of([&] { hash_bytes_hex("abc", 3, row.algorithm); }), row.sentence);
    }
}

// The service takes a 32-bit count: 2^32 + 3 bytes beginning with "abc" would hash as "abc".
TEST(checksum, input_beyond_the_32_bit_count_is_refused_not_cut) {
    const test::reserved_memory range((std::uint64_t{1} << 32) + 3, "abc");
    for (const wchar_t* algorithm : {L"SHA256", L"SHA1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(algorithm)));
        EXPECT_EQ(test::error_of([&] { hash_bytes_hex(range.data(), range.size(), algorithm); }),
                  checksum_calculate_error);
    }
}

} // namespace
} // namespace zaro
