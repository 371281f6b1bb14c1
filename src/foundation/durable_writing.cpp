/*
 * Provides the two steps of replacing a file: write and flush a new one, then move it over the
 * target. No copying is allowed in the move, so both paths must be on the same volume.
 */
#include "foundation/durable_writing.h"

#include "foundation/unique_handle.h"
#include "foundation/user_error.h"

namespace zaro {

void write_new_file_durably(const std::filesystem::path& file, const void* data,
                            std::uint64_t size) {
    // CREATE_NEW makes an existing name fail, and share mode 0 keeps others from opening the file
    // while it is written.
    unique_file handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        throw user_error(cannot_create_new_file_error);
    }
    DWORD written = 0;
    if (!WriteFile(handle.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
        written != size) {
        throw user_error(cannot_finish_writing_error);
    }
    // Flushing needs the open handle, so its result is kept and judged after the close.
    const bool flushed = FlushFileBuffers(handle.get()) != FALSE;
    handle.reset();
    if (!flushed) {
        throw user_error(cannot_finish_writing_error);
    }
}

void move_over_target_or_remove(const std::filesystem::path& temporary,
                                const std::filesystem::path& target, const char* failed_move) {
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::filesystem::remove(temporary);
        throw user_error(failed_move);
    }
}

} // namespace zaro
