#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zaro {

inline constexpr const char* cannot_create_new_file_error =
    "Cannot create a new installation file. Existing files are preserved.";
inline constexpr const char* cannot_finish_writing_error =
    "Cannot finish writing installation files.";

// The name of a file that one process makes for itself (a temporary file, an update
// request): stem, the process id, a hyphen, the milliseconds since system start, then the
// extension. A process id alone repeats (ids are reused, and under Wine the first program of
// every new server gets the same one); with the tick count no later process meets a name that
// an earlier one left behind.
std::wstring temporary_file_name(std::wstring_view stem, std::wstring_view extension);

// Writes all bytes with one request and flushes them; false when either fails or the size
// does not fit the system's 32-bit count.
bool write_all_and_flush(HANDLE file, const void* data, std::uint64_t size);

// Creates a file that must not exist yet, writes all bytes in one request and flushes them.
// A file it created but could not finish is removed again, so that a temporary file of an
// interrupted save blocks no later one; an existing file is never touched.
void write_new_file_durably(const std::filesystem::path& file, const void* data,
                            std::uint64_t size);

// The last step of an atomic replacement: moves the finished temporary file over the
// target in one write-through step. When the move fails the temporary file is removed
// (a failed removal raises the file-system error instead) and failed_move is raised.
void move_over_target_or_remove(const std::filesystem::path& temporary,
                                const std::filesystem::path& target, const char* failed_move);

} // namespace zaro
