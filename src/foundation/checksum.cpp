#include "foundation/checksum.h"

#include "foundation/unique_handle.h"
#include "foundation/user_error.h"

#include <limits>
#include <vector>

namespace zaro {

std::string hash_bytes_hex(const void* data, std::uint64_t size, const wchar_t* algorithm) {
    unique_bcrypt_algorithm provider;
    if (BCryptOpenAlgorithmProvider(provider.put(), algorithm, nullptr, 0) < 0) {
        throw user_error(checksum_service_unavailable_error);
    }
    DWORD digest_length = 0;
    ULONG written = 0;
    if (BCryptGetProperty(provider.get(), BCRYPT_HASH_LENGTH,
                          reinterpret_cast<PUCHAR>(&digest_length), sizeof(digest_length), &written,
                          0) < 0) {
        throw user_error(checksum_prepare_error);
    }
    std::vector<UCHAR> digest(digest_length);
    // The service takes a 32-bit count: a larger input is refused, never hashed cut short.
    const bool fits = size <= std::numeric_limits<ULONG>::max();
    const NTSTATUS status =
        fits ? BCryptHash(provider.get(), nullptr, 0, static_cast<PUCHAR>(const_cast<void*>(data)),
                          static_cast<ULONG>(size), digest.data(), digest_length)
             : NTSTATUS{-1};
    provider.reset();
    if (status < 0) {
        throw user_error(checksum_calculate_error);
    }
    static constexpr char hex_digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const UCHAR byte : digest) {
        text.push_back(hex_digits[byte >> 4]);
        text.push_back(hex_digits[byte & 0x0f]);
    }
    return text;
}

} // namespace zaro
