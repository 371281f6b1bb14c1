#pragma once

#include <windows.h>
#include <winhttp.h>
#include <bcrypt.h>
#include <unknwn.h>
#include <objbase.h>

#include <utility>

namespace zaro {

// Owner of one OS handle. A traits type names the handle type, its empty value,
// what counts as empty and how it is closed. Not copyable; moving empties the source.
template <typename Traits> class unique_handle {
public:
    using handle_type = typename Traits::handle_type;

    unique_handle() noexcept = default;
    // Takes over the handle: from here on the caller must not close it.
    explicit unique_handle(handle_type handle) noexcept : handle_(handle) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        if (this != &other) {
            // The source is emptied before the old handle is closed, so two owners never hold the
            // same handle.
            reset(other.release());
        }
        return *this;
    }
    ~unique_handle() { reset(); }

    handle_type get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::is_valid(handle_); }
    // Member access, for holders of interface pointers (COM).
    handle_type operator->() const noexcept { return handle_; }

    // Stores the new value first and closes the old one after that. It must not be given the
    // handle it already holds, which would be closed and kept.
    void reset(handle_type handle = Traits::empty()) noexcept {
        handle_type old = std::exchange(handle_, handle);
        if (Traits::is_valid(old)) {
            Traits::close(old);
        }
    }
    // Nothing is closed here; the caller becomes the owner, and dropping the result would leak the
    // handle.
    [[nodiscard]] handle_type release() noexcept { return std::exchange(handle_, Traits::empty()); }

    // For out-parameters: closes what is held and hands out the slot.
    handle_type* put() noexcept {
        // Without this, the function that writes into the slot would overwrite a held handle and
        // leak it. If that function fails without writing, the owner stays empty.
        reset();
        return &handle_;
    }

private:
    handle_type handle_ = Traits::empty();
};

// Kernel handles that are null when empty: mutex, process, thread.
struct kernel_handle_traits {
    using handle_type = HANDLE;
    static HANDLE empty() noexcept { return nullptr; }
    static bool is_valid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};

// Files and snapshots report INVALID_HANDLE_VALUE; null counts as empty too.
struct file_handle_traits : kernel_handle_traits {
    // Hides only the empty value of the base; the validity test and the closing call are
    // inherited.
    static HANDLE empty() noexcept { return INVALID_HANDLE_VALUE; }
};

// WinHTTP handles have a closing function of their own and must not go to CloseHandle.
struct winhttp_handle_traits {
    using handle_type = HINTERNET;
    static HINTERNET empty() noexcept { return nullptr; }
    static bool is_valid(HINTERNET h) noexcept { return h != nullptr; }
    static void close(HINTERNET h) noexcept { WinHttpCloseHandle(h); }
};

struct bcrypt_algorithm_traits {
    using handle_type = BCRYPT_ALG_HANDLE;
    static BCRYPT_ALG_HANDLE empty() noexcept { return nullptr; }
    static bool is_valid(BCRYPT_ALG_HANDLE h) noexcept { return h != nullptr; }
    static void close(BCRYPT_ALG_HANDLE h) noexcept { BCryptCloseAlgorithmProvider(h, 0); }
};

// For memory that system functions hand over with the duty to call LocalFree.
struct local_memory_traits {
    using handle_type = HLOCAL;
    static HLOCAL empty() noexcept { return nullptr; }
    static bool is_valid(HLOCAL h) noexcept { return h != nullptr; }
    static void close(HLOCAL h) noexcept { LocalFree(h); }
};

// GDI objects made by the program, such as fonts (never stock objects).
struct gdi_object_traits {
    using handle_type = HGDIOBJ;
    static HGDIOBJ empty() noexcept { return nullptr; }
    static bool is_valid(HGDIOBJ h) noexcept { return h != nullptr; }
    static void close(HGDIOBJ h) noexcept { DeleteObject(h); }
};

template <typename Interface> struct com_pointer_traits {
    using handle_type = Interface*;
    static Interface* empty() noexcept { return nullptr; }
    static bool is_valid(Interface* p) noexcept { return p != nullptr; }
    // Gives back one reference, and the object lives on while others hold it. Nothing here calls
    // AddRef, so the pointer put in must come with a reference of its own.
    static void close(Interface* p) noexcept { p->Release(); }
};

// Text the system allocated with CoTaskMemAlloc.
struct co_task_text_traits {
    using handle_type = wchar_t*;
    static wchar_t* empty() noexcept { return nullptr; }
    static bool is_valid(wchar_t* p) noexcept { return p != nullptr; }
    static void close(wchar_t* p) noexcept { CoTaskMemFree(p); }
};

// The process environment block that GetEnvironmentStringsW hands out.
struct environment_block_traits {
    using handle_type = wchar_t*;
    static wchar_t* empty() noexcept { return nullptr; }
    static bool is_valid(wchar_t* p) noexcept { return p != nullptr; }
    static void close(wchar_t* p) noexcept { FreeEnvironmentStringsW(p); }
};

using unique_kernel_handle = unique_handle<kernel_handle_traits>;
using unique_file = unique_handle<file_handle_traits>;
using winhttp_handle = unique_handle<winhttp_handle_traits>;
using unique_bcrypt_algorithm = unique_handle<bcrypt_algorithm_traits>;
using unique_local_memory = unique_handle<local_memory_traits>;
using unique_gdi_object = unique_handle<gdi_object_traits>;
using unique_co_task_text = unique_handle<co_task_text_traits>;
using unique_environment_block = unique_handle<environment_block_traits>;
template <typename Interface> using unique_com_ptr = unique_handle<com_pointer_traits<Interface>>;

} // namespace zaro
