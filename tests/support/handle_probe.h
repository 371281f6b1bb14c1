#pragma once

// Header-only, for the test programs and the doubles alike.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zaro::test {

// The values of this process's handles that a child started with inheritance would get.
// Handle values are multiples of four; the probe stops well above what a test creates.
inline std::vector<std::uintptr_t> inheritable_handle_values() {
    std::vector<std::uintptr_t> values;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) &&
            (flags & HANDLE_FLAG_INHERIT)) {
            values.push_back(value);
        }
    }
    return values;
}

// Which file an open handle names: volume serial number and file index; empty for
// handles that are no file.
inline std::string file_identity(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        return {};
    }
    return std::to_string(information.dwVolumeSerialNumber) + ":" +
           std::to_string(information.nFileIndexHigh) + ":" +
           std::to_string(information.nFileIndexLow);
}

} // namespace zaro::test
