#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zaro {

// A copy of this process's variables, by name and value, in the order of its block; the
// hidden per-drive entries ("=C:") are among them. Being a copy, it may be walked while the
// variables change.
std::vector<std::pair<std::wstring, std::wstring>> environment_variables();

} // namespace zaro
