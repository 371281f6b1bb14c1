#include "update/trusted_fetch.h"

#include "foundation/text_conversion.h"
#include "support/error_of.h"
#include "update_https/update_server_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zaro::test {
namespace {

using nlohmann::json;

const std::string feed_path = "/programs/zaro3150/latest.json";

// The time limit the feed is fetched with.
constexpr std::uint64_t feed_time_limit_ms = 30000;

json routes(const std::string& path, const json& route) {
    return {{"certificate", "trusted"}, {"routes", {{path, route}}}};
}

struct url_case {
    const char* url;
    const char* error; // null: trusted
};

TEST(trusted_update_url, only_https_on_443_at_the_exact_host_is_requested) {
    const url_case cases[] = {
        {"https://localhost/programs/zaro3150/latest.json", nullptr},
        {"https://localhost:443/programs/zaro3150/latest.json", nullptr},
        {"https://localhost:8443/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"http://localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"ftp://localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://LOCALHOST/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://Localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://localhost./programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://127.0.0.1/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://[::1]/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://localhost.example/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://user@localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://user:secret@localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://:secret@localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://localhost/programs/zaro3150/latest.json?q=1", untrusted_update_url_error},
        {"https://localhost/programs/zaro3150/latest.json#f", untrusted_update_url_error},
        {"https://localhost/programs/zaro3150/latest.json#", untrusted_update_url_error},
        {"https://localhost/#/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"localhost/programs/zaro3150/latest.json", untrusted_update_url_error},
        {"https://localhost/programs/\xff.json", invalid_saved_file_path_error},
    };
    update_server_double server;
    for (const url_case& row : cases) {
        SCOPED_TRACE(row.url);
        server.serve({{"certificate", "trusted"},
                      {"routes", {{feed_path, {{"status", 200}, {"body", "feed"}}}}}});
        const std::string error =
            error_of([&] { fetch_trusted_update_url(row.url, 65536, feed_time_limit_ms); });
        if (row.error == nullptr) {
            EXPECT_EQ(error, "");
            const std::vector<recorded_request> seen = server.requests();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].method, "GET");
            EXPECT_EQ(seen[0].path, feed_path);
            EXPECT_EQ(seen[0].user_agent, "Marrowfen-ZaroLauncher-Updates/1");
        } else {
            EXPECT_EQ(error, row.error);
            EXPECT_TRUE(server.requests().empty());
        }
    }
}

// The rule itself, over parts as either kind of URL cracker reports them: one puts a
// fragment into the extra information, another leaves it in the path.
TEST(trusted_update_url, rule_refuses_a_fragment_wherever_the_cracker_puts_it) {
    update_url_parts parts;
    parts.cracked = true;
    parts.scheme = INTERNET_SCHEME_HTTPS;
    parts.host = L"localhost";
    parts.port = 443;
    parts.path = L"/a";
    EXPECT_TRUE(is_trusted_update_url(L"https://localhost/a", parts, L"localhost"));

    update_url_parts in_extra = parts;
    in_extra.extra = L"#f";
    EXPECT_FALSE(is_trusted_update_url(L"https://localhost/a#f", in_extra, L"localhost"));

    update_url_parts in_path = parts;
    in_path.path = L"/a#f";
    EXPECT_FALSE(is_trusted_update_url(L"https://localhost/a#f", in_path, L"localhost"));

    update_url_parts not_cracked = parts;
    not_cracked.cracked = false;
    EXPECT_FALSE(is_trusted_update_url(L"https://localhost/a", not_cracked, L"localhost"));
}

TEST(trusted_fetch, answers_other_than_200_are_refused_and_redirects_not_followed) {
    const std::string target = "/redirect-target";
    update_server_double server;
    for (const int status : {301, 302, 307, 308, 404, 500}) {
        SCOPED_TRACE(status);
        json config = routes(feed_path, {{"status", status},
                                         {"headers", {{"Location", "https://localhost" + target}}},
                                         {"body", "moved"}});
        config["routes"][target] = {{"status", 200}, {"body", "target"}};
        server.serve(config);
        EXPECT_EQ(error_of([&] {
                      fetch_trusted_update_url("https://localhost" + feed_path, 65536,
                                               feed_time_limit_ms);
                  }),
                  update_unavailable_error);
        EXPECT_EQ(server.requested_paths(), std::vector<std::string>{feed_path});
    }
}

TEST(trusted_fetch, empty_body_of_200_is_an_empty_result) {
    update_server_double server;
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        json route = {{"status", 200}, {"body", ""}};
        if (chunked) {
            route["chunks"] = json::array();
        }
        server.serve(routes(feed_path, route));
        std::vector<char> body{'x'};
        EXPECT_EQ(error_of([&] {
                      body = fetch_trusted_update_url("https://localhost" + feed_path, 65536,
                                                      feed_time_limit_ms);
                  }),
                  "");
        EXPECT_TRUE(body.empty());
    }
}

TEST(trusted_fetch, cap_is_inclusive_however_the_body_is_split) {
    struct split {
        const char* label;
        json chunks; // null: one body with its length declared
    };
    const split splits[] = {
        {"declared length", nullptr},
        {"one chunk", json::array()},
        {"small chunks", json::array({1, 1, 7, 4096, 1})},
        {"chunk at the buffer size", json::array({65536})},
        {"chunks across the buffer size", json::array({65535, 2, 30000})},
    };
    update_server_double server;
    for (const std::uint64_t cap : {std::uint64_t{65536}, std::uint64_t{100000}}) {
        for (const split& how : splits) {
            for (const std::uint64_t size : {cap, cap + 1}) {
                SCOPED_TRACE(std::string(how.label) + ", cap " + std::to_string(cap) + ", body " +
                             std::to_string(size));
                json route = {{"status", 200}, {"fill", size}};
                if (!how.chunks.is_null()) {
                    route["chunks"] = how.chunks;
                }
                server.serve(routes(feed_path, route));
                std::vector<char> body;
                const std::string error = error_of([&] {
                    body = fetch_trusted_update_url("https://localhost" + feed_path, cap,
                                                    feed_time_limit_ms);
                });
                if (size == cap) {
                    EXPECT_EQ(error, "");
                    ASSERT_EQ(body.size(), cap);
                    EXPECT_EQ(body[0], '0');
                    EXPECT_EQ(body[cap - 1], "0123456789abcdef"[(cap - 1) % 16]);
                } else {
                    EXPECT_EQ(error, update_too_large_error);
                }
            }
        }
    }
}

TEST(trusted_fetch, certificate_that_the_system_does_not_trust_is_refused) {
    update_server_double server;
    for (const char* certificate : {"untrusted", "wrong-host"}) {
        SCOPED_TRACE(certificate);
        server.serve({{"certificate", certificate},
                      {"routes", {{feed_path, {{"status", 200}, {"body", "feed"}}}}}});
        EXPECT_EQ(error_of([&] {
                      fetch_trusted_update_url("https://localhost" + feed_path, 65536,
                                               feed_time_limit_ms);
                  }),
                  update_server_unreachable_error);
        // The client connected, and left before it asked for anything.
        const std::vector<recorded_request> seen = server.wait_for_entries(1);
        ASSERT_FALSE(seen.empty());
        for (const recorded_request& entry : seen) {
            EXPECT_NE(entry.event, "request");
        }
    }
}

TEST(trusted_fetch, broken_answers_give_their_sentences) {
    struct broken {
        const char* label;
        json route;
        const char* error;
    };
    const broken cases[] = {
        {"closed without an answer", {{"drop", true}}, update_server_unreachable_error},
        {"stall",
         {{"status", 200}, {"fill", 1000}, {"content_length", 5000}, {"stall", 25}},
         update_download_interrupted_error},
    };
    update_server_double server;
    for (const broken& row : cases) {
        SCOPED_TRACE(row.label);
        server.serve(routes(feed_path, row.route));
        EXPECT_EQ(error_of([&] {
                      fetch_trusted_update_url("https://localhost" + feed_path, 65536,
                                               feed_time_limit_ms);
                  }),
                  row.error);
        EXPECT_EQ(server.requested_paths(), std::vector<std::string>{feed_path});
    }
}

// The deadline is seen between the waits, whichever part of the answer is slow; a short
// limit stands in for the real ones, which the Updates button's tests wait for.
TEST(trusted_fetch, fetch_past_its_deadline_is_interrupted) {
    struct timed {
        const char* label;
        json route;
        const char* error; // null: the body arrives
    };
    const timed cases[] = {
        {"in time", {{"status", 200}, {"fill", 100}}, nullptr},
        {"headers late",
         {{"status", 200}, {"fill", 100}, {"headers_after", 3}},
         update_download_interrupted_error},
        {"body trickles",
         {{"status", 200}, {"fill", 100}, {"pace", {10, 0.5}}},
         update_download_interrupted_error},
    };
    update_server_double server;
    for (const timed& row : cases) {
        SCOPED_TRACE(row.label);
        server.serve(routes(feed_path, row.route));
        std::vector<char> body;
        const std::string error = error_of(
            [&] { body = fetch_trusted_update_url("https://localhost" + feed_path, 65536, 2000); });
        if (row.error == nullptr) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(body.size(), 100u);
        } else {
            EXPECT_EQ(error, row.error);
        }
    }
}

} // namespace
} // namespace zaro::test
