#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <optional>

namespace zaro {

// The system's identity of a file: its volume serial number and 128-bit file id. One file
// under several names (letter case, short names, hard links) has one identity.
using file_identity = std::array<unsigned char, sizeof(FILE_ID_INFO)>;

// The identity of the file behind an open handle; none when the system gives none.
std::optional<file_identity> identity_of_open_file(HANDLE file);

// Opens the file for its attributes only, sharing everything, and gives its identity.
std::optional<file_identity> identity_of_file(const std::filesystem::path& file);

} // namespace zaro
