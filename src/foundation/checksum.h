#pragma once

#include <cstdint>
#include <string>

namespace zaro {

inline constexpr const char* checksum_service_unavailable_error =
    "Windows checksum service is unavailable.";
inline constexpr const char* checksum_prepare_error = "Cannot prepare checksum.";
inline constexpr const char* checksum_calculate_error = "Cannot calculate checksum.";

// One-shot digest of a byte range with a CNG algorithm ("SHA256", "SHA1"),
// as lower-case hexadecimal.
std::string hash_bytes_hex(const void* data, std::uint64_t size, const wchar_t* algorithm);

} // namespace zaro
