// The Windows side of scripts/bench.sh; never run by ctest. Each run does one thing, so
// that the script can time it and read its peak memory as a process of its own:
//   validate-pack FOLDER      the launcher's validation of an RT64 pack; prints the count
//   read-files FOLDER         a plain read of every file below FOLDER, once each
//   hash-files INSTALLATION   a plain read and a bcrypt SHA-256 of every file that this
//                             build's installed-files table lists
#include "editions/edition.h"
#include "foundation/unique_handle.h"
#include "playmods/texture_pack.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The whole file, with one sizing and one read request.
std::vector<unsigned char> read_whole_file(const std::filesystem::path& file) {
    const zaro::unique_file handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        throw std::runtime_error("cannot open a file");
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(handle.get(), &size);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    const BOOL ok = bytes.empty() || ReadFile(handle.get(), bytes.data(),
                                              static_cast<DWORD>(bytes.size()), &read, nullptr);
    if (!ok || read != bytes.size()) {
        throw std::runtime_error("cannot read a file");
    }
    return bytes;
}

std::uint64_t read_files(const std::filesystem::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            total += read_whole_file(entry.path()).size();
        }
    }
    return total;
}

std::uint64_t hash_files(const std::filesystem::path& installation) {
    zaro::unique_bcrypt_algorithm algorithm;
    if (BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        throw std::runtime_error("no SHA-256");
    }
    std::uint64_t total = 0;
    unsigned char digest[32];
    for (const zaro::manifest_entry& entry : zaro::this_edition().installed_files_manifest) {
        std::vector<unsigned char> bytes = read_whole_file(installation / entry.relative_path);
        if (BCryptHash(algorithm.get(), nullptr, 0, bytes.data(), static_cast<ULONG>(bytes.size()),
                       digest, sizeof digest) != 0) {
            throw std::runtime_error("cannot hash");
        }
        total += bytes.size();
    }
    return total;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-driver validate-pack|read-files|hash-files FOLDER\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    const std::filesystem::path folder = argv[2];
    try {
        if (mode == L"validate-pack") {
            std::printf("%llu mappings\n",
                        static_cast<unsigned long long>(zaro::validate_rt64_texture_pack(folder)));
        } else if (mode == L"read-files") {
            std::printf("%llu bytes\n", static_cast<unsigned long long>(read_files(folder)));
        } else if (mode == L"hash-files") {
            std::printf("%llu bytes\n", static_cast<unsigned long long>(hash_files(folder)));
        } else {
            return 2;
        }
    } catch (const std::exception& error) {
        std::printf("refused: %s\n", error.what());
        return 1;
    }
    return 0;
}
