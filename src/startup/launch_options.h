#pragma once

namespace zaro {

inline constexpr const char* unknown_launch_option_error = "Unknown launch option.";
inline constexpr const char* choose_edition_error = "Choose original or remaster.";

struct launch_options {
    bool preflight = false;
    bool verify_application = false;
    bool verify_rollback_helper = false;
    bool data_dir_given = false;
};

// Reads argv[1..argc-1] into options and the process-wide state. Stops at the first
// error; what the options before it set stays set (unattended decides how it is reported).
void parse_launch_options(int argc, const wchar_t* const* argv, launch_options& options);

} // namespace zaro
