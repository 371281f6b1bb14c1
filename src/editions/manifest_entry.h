#pragma once

#include <cstdint>

namespace zaro {

// One installed file: static data compiled into the executable.
struct manifest_entry {
    std::uint64_t entry_number;   // ordinal of the build's walk; nothing reads it
    const wchar_t* relative_path; // "/" separated, ASCII
    const char* sha256_hex;       // 64 lower-case hex digits
};

} // namespace zaro
