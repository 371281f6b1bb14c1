#include "foundation/durable_writing.h"

#include "foundation/unique_handle.h"
#include "foundation/user_error.h"

namespace zaro {
namespace {

// Creates, writes and flushes the file; false when it was created but not finished.
bool create_write_and_flush(const std::filesystem::path& file, const void* data,
                            std::uint64_t size) {
    unique_file handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        throw user_error(cannot_create_new_file_error);
    }
    return write_all_and_flush(handle.get(), data, size);
}

} // namespace

std::wstring temporary_file_name(std::wstring_view stem, std::wstring_view extension) {
    // The process id is taken first.
    const DWORD process_id = GetCurrentProcessId();
    const ULONGLONG tick_count = GetTickCount64();
    std::wstring name(stem);
    name += std::to_wstring(process_id);
    name += L'-';
    name += std::to_wstring(tick_count);
    name += extension;
    return name;
}

bool write_all_and_flush(HANDLE file, const void* data, std::uint64_t size) {
    if (size > MAXDWORD) {
        return false;
    }
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) != FALSE &&
           written == size && FlushFileBuffers(file) != FALSE;
}

void write_new_file_durably(const std::filesystem::path& file, const void* data,
                            std::uint64_t size) {
    if (!create_write_and_flush(file, data, size)) {
        // The handle is closed by now; only the file this call created is removed.
        DeleteFileW(file.c_str());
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
