#include "update/self_update.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

namespace zaro {
namespace {

using test::error_of;

TEST(verify_update_payload, needs_the_declared_size_and_the_exact_digest) {
    // SHA-256 of "abc".
    const std::string abc_digest =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const launcher_update_offer offer{"0.3.5", "", abc_digest, "", 3};
    EXPECT_NO_THROW(verify_update_payload(offer, {'a', 'b', 'c'}));

    launcher_update_offer upper_case = offer;
    for (char& c : upper_case.sha256) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const struct {
        const char* label;
        launcher_update_offer offer;
        std::vector<char> bytes;
    } refused[] = {
        {"one byte short", offer, {'a', 'b'}},
        {"one byte more", offer, {'a', 'b', 'c', 'd'}},
        {"empty", offer, {}},
        {"same size, other content", offer, {'a', 'b', 'd'}},
        {"digest in upper case", upper_case, {'a', 'b', 'c'}},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(error_of([&] { verify_update_payload(row.offer, row.bytes); }),
                  update_checksum_error);
    }
}

} // namespace
} // namespace zaro
