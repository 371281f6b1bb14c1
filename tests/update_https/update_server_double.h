#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace zaro::test {

// One line of the server double's log: a request, or a failed TLS handshake
// (event "tls-error", no method or path).
struct recorded_request {
    std::string event;
    std::string method;
    std::string path;
    std::string host;
    std::string user_agent;
    std::string certificate;
};

// The folder of this update test session (see harness/update-https-session): the server's
// state and the links it made.
std::filesystem::path update_session_folder();

// Control of the HTTPS server double that the update test session runs (see
// harness/update-https-session and doubles/update_server.py): what it serves, and what it
// was asked for since the last serve().
class update_server_double {
public:
    update_server_double();

    // Replaces the whole configuration and forgets the requests seen so far.
    void serve(const nlohmann::json& config);
    std::vector<recorded_request> requests() const;
    // For entries the server writes after the client has left: waits until there are count.
    std::vector<recorded_request> wait_for_entries(std::size_t count) const;
    std::vector<std::string> requested_paths() const;

    // A route that answers 200 with the bytes of a file below the build folder.
    static nlohmann::json file_route(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
};

} // namespace zaro::test
