#include "update_https/update_server_double.h"

#include "support/gui_driver.h"
#include "support/test_paths.h"

#include <windows.h>

#include <sstream>
#include <stdexcept>

namespace zaro::test {

std::filesystem::path update_session_folder() {
    wchar_t buffer[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"ZARO_UPDATE_SESSION_DIR", buffer, 4096);
    if (length == 0 || length >= 4096) {
        throw std::runtime_error(
            "run under harness/update-https-session: no ZARO_UPDATE_SESSION_DIR");
    }
    return buffer;
}

update_server_double::update_server_double() : folder_(update_session_folder() / L"server") {
    serve(nlohmann::json::object());
}

void update_server_double::serve(const nlohmann::json& config) {
    const std::filesystem::path target = folder_ / L"config.json";
    const std::filesystem::path temporary = folder_ / L"config.json.new";
    write_file(temporary, config.dump());
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw std::runtime_error("cannot replace the server double's configuration");
    }
    std::filesystem::remove(folder_ / L"requests.jsonl");
}

std::vector<recorded_request> update_server_double::requests() const {
    const std::filesystem::path log = folder_ / L"requests.jsonl";
    std::vector<recorded_request> result;
    if (!std::filesystem::exists(log)) {
        return result;
    }
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        result.push_back(
            {entry.value("event", std::string("request")), entry.value("method", std::string()),
             entry.value("path", std::string()), entry.value("host", std::string()),
             entry.value("user_agent", std::string()), entry.value("certificate", std::string())});
    }
    return result;
}

std::vector<recorded_request> update_server_double::wait_for_entries(std::size_t count) const {
    std::vector<recorded_request> seen;
    gui::eventually([&] { return (seen = requests()).size() >= count; });
    return seen;
}

std::vector<std::string> update_server_double::requested_paths() const {
    std::vector<std::string> paths;
    for (const recorded_request& request : requests()) {
        if (request.event == "request") {
            paths.push_back(request.path);
        }
    }
    return paths;
}

nlohmann::json update_server_double::file_route(const std::filesystem::path& file) {
    const std::filesystem::path relative = file.lexically_relative(build_folder());
    if (relative.empty() || *relative.begin() == L"..") {
        throw std::runtime_error("the server double serves files of the build folder only");
    }
    return {{"status", 200}, {"body_file", relative.generic_string()}};
}

} // namespace zaro::test
