#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zaro::test {

// For in-process tests of code that changes the process-wide values or the environment:
// takes a copy of both and puts them back when it goes.
class process_state_guard {
public:
    process_state_guard();
    process_state_guard(const process_state_guard&) = delete;
    process_state_guard& operator=(const process_state_guard&) = delete;
    ~process_state_guard();

private:
    std::filesystem::path application_folder_;
    std::filesystem::path player_data_folder_;
    std::filesystem::path rom_path_;
    std::int32_t edition_choice_;
    bool unattended_;
    std::vector<std::pair<std::wstring, std::wstring>> environment_;
};

} // namespace zaro::test
