#pragma once

#include <cstdint>
#include <filesystem>

namespace zaro {

inline constexpr const char* cannot_create_new_file_error =
    "Cannot create a new installation file. Existing files are preserved.";
inline constexpr const char* cannot_finish_writing_error =
    "Cannot finish writing installation files.";

// Creates a file that must not exist yet, writes all bytes in one request and flushes them.
// A file that was created but not finished stays under its name.
void write_new_file_durably(const std::filesystem::path& file, const void* data,
                            std::uint64_t size);

// The last step of an atomic replacement: moves the finished temporary file over the
// target in one write-through step. When the move fails the temporary file is removed
// (a failed removal raises the file-system error instead) and failed_move is raised.
void move_over_target_or_remove(const std::filesystem::path& temporary,
                                const std::filesystem::path& target, const char* failed_move);

} // namespace zaro
