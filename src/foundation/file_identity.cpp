#include "foundation/file_identity.h"

#include "foundation/unique_handle.h"

#include <cstring>

namespace zaro {

std::optional<file_identity> identity_of_open_file(HANDLE file) {
    FILE_ID_INFO information{};
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &information, sizeof information)) {
        return std::nullopt;
    }
    file_identity identity;
    std::memcpy(identity.data(), &information, sizeof information);
    return identity;
}

std::optional<file_identity> identity_of_file(const std::filesystem::path& file) {
    const unique_file handle(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    if (!handle) {
        return std::nullopt;
    }
    return identity_of_open_file(handle.get());
}

} // namespace zaro
