#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zaro::test {

// A range of address space far larger than the machine's memory: reserved, with only its
// first page committed and holding the given bytes. A routine that refuses the range by its
// size never touches the rest; one that reads it faults.
class reserved_memory {
public:
    reserved_memory(std::uint64_t size, std::string_view first_bytes) : size_(size) {
        base_ = VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE, PAGE_NOACCESS);
        if (base_ == nullptr || VirtualAlloc(base_, 4096, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
            throw std::runtime_error("cannot reserve the address range");
        }
        std::memcpy(base_, first_bytes.data(), first_bytes.size());
    }
    reserved_memory(const reserved_memory&) = delete;
    reserved_memory& operator=(const reserved_memory&) = delete;
    ~reserved_memory() { VirtualFree(base_, 0, MEM_RELEASE); }

    const char* data() const { return static_cast<const char*>(base_); }
    std::uint64_t size() const { return size_; }

private:
    void* base_ = nullptr;
    std::uint64_t size_ = 0;
};

} // namespace zaro::test
