#include "update/update_feed.h"

#include "foundation/user_error.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <functional>

namespace zaro {
namespace {

using test::error_of;

using nlohmann::json;

// A SHA-256 checksum has 32 bytes, so its hexadecimal form has 64 digits. The feed accepts them in
// lower case.
const std::string digest(64, 'a');

// The version is part of the file name, exactly as written, so a feed's version and URL have to
// change together.
std::string download_url(const std::string& version) {
    return "https://updates.example.test/assets/game-mods/Marrowfen-Zaro3150-Mods-v" + version +
           "-Update.exe";
}

// The default is one patch above the built-in 0.3.4 and so gives an offer. The inner pairs start
// with a string, which makes the JSON library build an object from the outer list; the list of
// four names becomes an array.
json valid_feed(const std::string& version = "0.3.5") {
    return {
        {"schema", 1},
        {"product", "zaro3150-launcher"},
        {"platform", "windows-x64"},
        {"version", version},
        {"profiles", {"original-native", "remastered-native", "original-lus", "remastered-lus"}},
        {"url", download_url(version)},
        {"sha256", digest},
        {"bytes", 4096},
        {"notes", "Fixes."}};
}

// Names the host explicitly, so that these tests do not depend on the host set in the build.
launcher_update_offer parse(const json& feed) {
    return parse_launcher_update_feed(feed, "updates.example.test");
}

TEST(launcher_update_feed, newer_release_gives_the_whole_offer) {
    const launcher_update_offer offer = parse(valid_feed());
    EXPECT_EQ(offer.version, "0.3.5");
    EXPECT_EQ(offer.url, download_url("0.3.5"));
    EXPECT_EQ(offer.sha256, digest);
    EXPECT_EQ(offer.notes, "Fixes.");
    EXPECT_EQ(offer.bytes, 4096u);
}

TEST(launcher_update_feed, without_a_host_argument_uses_the_host_of_the_build) {
    json feed = valid_feed();
    // The build under test has localhost as its host. The same call therefore refuses the
    // unchanged feed, whose URL names another host.
    feed["url"] = "https://localhost/assets/game-mods/Marrowfen-Zaro3150-Mods-v0.3.5-Update.exe";
    EXPECT_EQ(parse_launcher_update_feed(feed).url, feed["url"]);
    EXPECT_THROW(parse_launcher_update_feed(valid_feed()), user_error);
}

// The ways a feed can end. type_error stands for a value of the wrong JSON type, out_of_range for
// a key that is absent. The enumerator user_error does not clash with the exception class of that
// name, because an enum class keeps its names in its own scope.
enum class outcome { offer, no_offer, user_error, type_error, out_of_range };

struct feed_case {
    const char* label;
    std::function<void(json&)> change;
    outcome result;
    const char* sentence = nullptr; // for outcome::user_error
};

// Keeps the URL in step with the version, so that a refusal comes from the version rule and not
// from a URL that no longer fits.
void set_version(json& feed, const std::string& version) {
    feed["version"] = version;
    feed["url"] = download_url(version);
}

TEST(launcher_update_feed, rules_in_their_order) {
    const char* unsupported = unsupported_update_feed_error;
    const char* patch = unsupported_patch_version_error;
    const char* release = unsupported_release_version_error;
    const char* editions = update_editions_error;
    const char* identity = update_identity_error;
    const feed_case cases[] = {
        // Identity of the feed.
        {"schema 1.0", [](json& f) { f["schema"] = 1.0; }, outcome::offer},
        {"schema 1.9", [](json& f) { f["schema"] = 1.9; }, outcome::offer},
        {"schema true", [](json& f) { f["schema"] = true; }, outcome::offer},
        {"schema 2^32 + 1 keeps its low bits", [](json& f) { f["schema"] = 4294967297LL; },
         outcome::offer},
        {"schema 2", [](json& f) { f["schema"] = 2; }, outcome::user_error, unsupported},
        // Beyond the 32-bit range: compared after truncation, never converted.
        {"schema 1e300", [](json& f) { f["schema"] = 1e300; }, outcome::user_error, unsupported},
        {"schema 4294967297.5", [](json& f) { f["schema"] = 4294967297.5; }, outcome::user_error,
         unsupported},
        {"schema 0", [](json& f) { f["schema"] = 0; }, outcome::user_error, unsupported},
        {"schema absent", [](json& f) { f.erase("schema"); }, outcome::user_error, unsupported},
        {"schema \"1\"", [](json& f) { f["schema"] = "1"; }, outcome::type_error},
        {"an array", [](json& f) { f = json::array({1}); }, outcome::user_error, unsupported},
        {"a string", [](json& f) { f = "feed"; }, outcome::user_error, unsupported},
        {"a number", [](json& f) { f = 1; }, outcome::user_error, unsupported},
        {"product in other case", [](json& f) { f["product"] = "Zaro3150-Launcher"; },
         outcome::user_error, unsupported},
        {"product absent", [](json& f) { f.erase("product"); }, outcome::user_error, unsupported},
        {"product not a string", [](json& f) { f["product"] = 1; }, outcome::type_error},
        {"product not read after a wrong schema",
         [](json& f) {
             f["schema"] = 2;
             f["product"] = 1;
         },
         outcome::user_error, unsupported},
        {"platform in other case", [](json& f) { f["platform"] = "Windows-x64"; },
         outcome::user_error, unsupported},
        {"platform absent", [](json& f) { f.erase("platform"); }, outcome::user_error, unsupported},
        // The version text and its grammar.
        {"version with v", [](json& f) { set_version(f, "v0.3.5"); }, outcome::user_error, patch},
        {"version empty", [](json& f) { set_version(f, ""); }, outcome::user_error, patch},
        {"version with V", [](json& f) { set_version(f, "V0.3.5"); }, outcome::user_error, release},
        {"two parts", [](json& f) { set_version(f, "0.3"); }, outcome::user_error, release},
        {"four parts", [](json& f) { set_version(f, "0.3.4.1"); }, outcome::user_error, release},
        {"letter", [](json& f) { set_version(f, "0.3.x"); }, outcome::user_error, release},
        {"six digits", [](json& f) { set_version(f, "0.3.123456"); }, outcome::user_error, release},
        {"space before", [](json& f) { set_version(f, " 0.3.5"); }, outcome::user_error, release},
        {"space after", [](json& f) { set_version(f, "0.3.5 "); }, outcome::user_error, release},
        {"empty part", [](json& f) { set_version(f, "0..5"); }, outcome::user_error, release},
        {"sign", [](json& f) { set_version(f, "+0.3.5"); }, outcome::user_error, release},
        {"trailing dot", [](json& f) { set_version(f, "0.3.5."); }, outcome::user_error, release},
        {"version absent", [](json& f) { f.erase("version"); }, outcome::out_of_range},
        {"version a number", [](json& f) { f["version"] = 35; }, outcome::type_error},
        // Comparison with the built-in 0.3.4, numbers not text.
        {"0.3.4", [](json& f) { set_version(f, "0.3.4"); }, outcome::no_offer},
        {"0.3.3", [](json& f) { set_version(f, "0.3.3"); }, outcome::no_offer},
        {"0.2.99999", [](json& f) { set_version(f, "0.2.99999"); }, outcome::no_offer},
        {"0.3.10", [](json& f) { set_version(f, "0.3.10"); }, outcome::offer},
        {"0.4.0", [](json& f) { set_version(f, "0.4.0"); }, outcome::offer},
        {"1.0.0", [](json& f) { set_version(f, "1.0.0"); }, outcome::offer},
        {"00.03.005 as written", [](json& f) { set_version(f, "00.03.005"); }, outcome::offer},
        {"00.03.005 against 0.3.5 in the url",
         [](json& f) {
             f["version"] = "00.03.005";
             f["url"] = download_url("0.3.5");
         },
         outcome::user_error, identity},
        // The four editions.
        {"profiles reordered",
         [](json& f) {
             f["profiles"] = {"remastered-native", "original-native", "original-lus",
                              "remastered-lus"};
         },
         outcome::user_error, editions},
        {"profiles with a fifth", [](json& f) { f["profiles"].push_back("other"); },
         outcome::user_error, editions},
        {"profiles three", [](json& f) { f["profiles"].erase(3); }, outcome::user_error, editions},
        {"profiles an object", [](json& f) { f["profiles"] = json::object(); }, outcome::user_error,
         editions},
        {"profiles absent", [](json& f) { f.erase("profiles"); }, outcome::out_of_range},
        // Identity, size and checksum of the download.
        {"url in other case",
         [](json& f) {
             f["url"] = "https://updates.example.test/assets/game-mods/"
                        "marrowfen-zaro3150-mods-v0.3.5-update.exe";
         },
         outcome::user_error, identity},
        {"url with a query", [](json& f) { f["url"] = download_url("0.3.5") + "?x=1"; },
         outcome::user_error, identity},
        {"url of another host",
         [](json& f) {
             f["url"] = "https://localhost/assets/game-mods/Marrowfen-Zaro3150-Mods-v0.3.5-"
                        "Update.exe";
         },
         outcome::user_error, identity},
        {"url a number", [](json& f) { f["url"] = 1; }, outcome::type_error},
        {"sha256 upper case", [](json& f) { f["sha256"] = std::string(64, 'A'); },
         outcome::user_error, identity},
        {"sha256 of 63", [](json& f) { f["sha256"] = std::string(63, 'a'); }, outcome::user_error,
         identity},
        {"sha256 of 65", [](json& f) { f["sha256"] = std::string(65, 'a'); }, outcome::user_error,
         identity},
        {"sha256 not hex", [](json& f) { f["sha256"] = std::string(63, 'a') + "g"; },
         outcome::user_error, identity},
        {"sha256 absent", [](json& f) { f.erase("sha256"); }, outcome::out_of_range},
        {"bytes 64 MiB", [](json& f) { f["bytes"] = 67108864; }, outcome::offer},
        {"bytes 1", [](json& f) { f["bytes"] = 1; }, outcome::offer},
        {"bytes 0", [](json& f) { f["bytes"] = 0; }, outcome::user_error, identity},
        {"bytes -1", [](json& f) { f["bytes"] = -1; }, outcome::user_error, identity},
        {"bytes 64 MiB + 1", [](json& f) { f["bytes"] = 67108865; }, outcome::user_error, identity},
        // Beyond the 64-bit range: refused by the size rule before any conversion.
        {"bytes 1e300", [](json& f) { f["bytes"] = 1e300; }, outcome::user_error, identity},
        {"bytes -1e300", [](json& f) { f["bytes"] = -1e300; }, outcome::user_error, identity},
        {"bytes 2^63 as a float", [](json& f) { f["bytes"] = 9223372036854775808.0; },
         outcome::user_error, identity},
        {"bytes 2^64 - 1", [](json& f) { f["bytes"] = 18446744073709551615ULL; },
         outcome::user_error, identity},
        {"bytes 0.5", [](json& f) { f["bytes"] = 0.5; }, outcome::user_error, identity},
        {"bytes 67108864.9", [](json& f) { f["bytes"] = 67108864.9; }, outcome::offer},
        {"bytes a string", [](json& f) { f["bytes"] = "4096"; }, outcome::type_error},
        {"bytes a boolean", [](json& f) { f["bytes"] = true; }, outcome::type_error},
        {"bytes absent", [](json& f) { f.erase("bytes"); }, outcome::out_of_range},
        {"current release with a wrong url",
         [](json& f) {
             set_version(f, "0.3.4");
             f["url"] = download_url("0.3.5");
         },
         outcome::user_error, identity},
        // Notes: read only for a newer release.
        {"notes absent", [](json& f) { f.erase("notes"); }, outcome::offer},
        {"notes not a string", [](json& f) { f["notes"] = 1; }, outcome::type_error},
        {"notes not read for the current release",
         [](json& f) {
             set_version(f, "0.3.4");
             f["notes"] = 1;
         },
         outcome::no_offer},
    };
    for (const feed_case& row : cases) {
        SCOPED_TRACE(row.label);
        json feed = valid_feed();
        row.change(feed);
        switch (row.result) {
        case outcome::offer: {
            const launcher_update_offer offer = parse(feed);
            EXPECT_EQ(offer.version, feed["version"].get<std::string>());
            EXPECT_EQ(offer.url, feed["url"].get<std::string>());
            break;
        }
        case outcome::no_offer: {
            const launcher_update_offer offer = parse(feed);
            EXPECT_TRUE(offer.version.empty() && offer.url.empty() && offer.sha256.empty() &&
                        offer.notes.empty() && offer.bytes == 0);
            break;
        }
        case outcome::user_error:
            EXPECT_EQ(error_of([&] { parse(feed); }), row.sentence);
            break;
        case outcome::type_error:
            EXPECT_THROW(parse(feed), json::type_error);
            break;
        case outcome::out_of_range:
            EXPECT_THROW(parse(feed), json::out_of_range);
            break;
        }
    }
}

TEST(launcher_update_feed, sizes_are_read_as_whole_numbers) {
    json feed = valid_feed();
    // The fraction is cut off, not rounded: 1000.7 gives 1000, where rounding would give 1001.
    feed["bytes"] = 1000.7;
    EXPECT_EQ(parse(feed).bytes, 1000u);
    // Notes are optional: without the key the offer still comes, with an empty text.
    feed.erase("notes");
    EXPECT_EQ(parse(feed).notes, "");
}

TEST(release_version, grammar_of_three_short_numbers) {
    const struct {
        const char* text;
        release_version version;
    } valid[] = {
        {"0.3.4", {0, 3, 4}},
        {"v1.2.3", {1, 2, 3}},
        {"00.03.005", {0, 3, 5}},
        {"99999.99999.99999", {99999, 99999, 99999}},
    };
    for (const auto& row : valid) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parse_release_version(row.text), row.version);
    }
    for (const char* text : {"", "v", "vv1.2.3", "V1.2.3", "1.2", "1.2.3.4", "1..3", ".1.2.3",
                             "1.2.3 ", "123456.0.0", "1.2.-3", "1.2.3\n", "\xd9\xa1.2.3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(error_of([&] { parse_release_version(text); }),
                  unsupported_release_version_error);
    }
}

TEST(release_version, compares_part_by_part_as_numbers) {
    // As text "0.3.10" would sort before "0.3.4", because '1' comes before '4'; as numbers 10 is
    // greater than 4.
    EXPECT_LT(parse_release_version("0.3.4"), parse_release_version("0.3.10"));
    // The first part that differs decides, however large the parts after it are.
    EXPECT_LT(parse_release_version("0.9.99999"), parse_release_version("1.0.0"));
    // The "v" and the leading zeros leave no trace in the parsed value, so two spellings of one
    // release are equal.
    EXPECT_EQ(parse_release_version("0.3.4"), parse_release_version("v00.003.0004"));
}

} // namespace
} // namespace zaro
