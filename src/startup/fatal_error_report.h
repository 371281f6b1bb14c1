#pragma once

#include <exception>

namespace zaro {

inline constexpr const wchar_t* action_required_caption = L"Zaro 3150 \u2014 action required";
inline constexpr int fatal_error_exit_code = 65;

// Shows the error's sentence (a box, or standard error when unattended), uninitialises
// COM and returns the exit code 65. Never lets an error of its own escape.
int report_fatal_error(const std::exception& error);

} // namespace zaro
