/*
 * Loads whole files into memory under a size limit. The template opens the file at its end, takes
 * the position as the size, checks it against the limit and only then allocates and reads. The
 * caller picks the container and the error sentences.
 */
#pragma once

#include "foundation/user_error.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zaro {

inline constexpr const char* required_file_unreadable_error =
    "A required file is missing or unreadable.";
inline constexpr const char* invalid_file_size_error = "Invalid file size.";
inline constexpr const char* required_file_incomplete_error =
    "A required file could not be read completely.";

// The three sentences a bounded reader raises; each family of files has its own.
struct bounded_read_errors {
    const char* unreadable;
    const char* too_large;
    const char* incomplete;
};

inline constexpr bounded_read_errors required_file_errors{
    required_file_unreadable_error, invalid_file_size_error, required_file_incomplete_error};

// Reads a whole file of at most max_bytes (inclusive) into a byte container
// (std::vector<std::uint8_t>, std::string, ...), with one sizing and one read request.
template <typename Container>
Container read_whole_file_limited(const std::filesystem::path& file, std::uint64_t max_bytes,
                                  const bounded_read_errors& errors) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) {
        throw user_error(errors.unreadable);
    }
    const std::streamoff end = stream.tellg();
    // A failed tellg gives -1 and is refused here with the same sentence as an oversized file.
    // With a limit of 65536, a file of 65536 bytes passes and one of 65537 does not.
    if (end < 0 || static_cast<std::uint64_t>(end) > max_bytes) {
        throw user_error(errors.too_large);
    }
    Container content(static_cast<std::size_t>(end), typename Container::value_type{});
    if (end == 0) {
        return content;
    }
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(end));
    // A read that ends early sets the fail bit, so a file that shrank after it was sized is
    // refused instead of returned with zeros at its end.
    if (!stream) {
        throw user_error(errors.incomplete);
    }
    return content;
}

inline std::vector<std::uint8_t> read_file_bytes_limited(const std::filesystem::path& file,
                                                         std::uint64_t max_bytes) {
    return read_whole_file_limited<std::vector<std::uint8_t>>(file, max_bytes,
                                                              required_file_errors);
}

} // namespace zaro
