#include "support/test_paths.h"

#include "foundation/unique_handle.h"
#include "support/gui_driver.h"
#include "support/links.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zaro::test {
namespace {

std::filesystem::path folder_from_environment(const wchar_t* name) {
    wchar_t buffer[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    // Zero means unset or empty. When the buffer is too small the call returns the size it needs,
    // so 4096 or more means the value was not copied.
    if (length == 0 || length >= 4096) {
        throw std::runtime_error(
            "the test harness sets ZARO_TEST_BUILD_DIR and ZARO_TEST_SOURCE_DIR");
    }
    return std::filesystem::path(buffer);
}

} // namespace

std::filesystem::path build_folder() {
    // Read once, on the first successful call; later changes to the variable have no effect. If
    // the read throws, the static stays uninitialised and the next call tries again.
    static const std::filesystem::path folder = folder_from_environment(L"ZARO_TEST_BUILD_DIR");
    return folder;
}

std::filesystem::path source_folder() {
    static const std::filesystem::path folder = folder_from_environment(L"ZARO_TEST_SOURCE_DIR");
    return folder;
}

// Each byte becomes one wide character, which is right for ASCII only.
std::wstring widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::filesystem::path sample_installation(std::string_view edition) {
    return build_folder() / L"sample" / widen(edition);
}

std::filesystem::path sample_player_data() {
    return build_folder() / L"sample" / L"player-data";
}

std::filesystem::path sample_rom(std::wstring_view extension) {
    return build_folder() / L"sample" / L"rom" / (L"zaro3150" + std::wstring(extension));
}

std::filesystem::path launcher_name(std::string_view edition) {
    return L"launcher-" + widen(edition) + L".exe";
}

std::filesystem::path network_share() {
    return L"\\\\zaro-server\\share";
}

temporary_folder::temporary_folder(std::wstring_view label, const std::filesystem::path& within) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path root = within.empty() ? build_folder() / L"test-tmp" : within;
    std::filesystem::create_directories(root);
    for (;;) {
        path_ = root / (std::wstring(label) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(counter++));
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

temporary_folder::~temporary_folder() {
    // The error_code form keeps the destructor from throwing when a file is still in use; the
    // folder then stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

lost_root_namesake::lost_root_namesake(const std::filesystem::path& network_path) {
    const std::wstring& text = network_path.native();
    if (text.size() < 3 || !text.starts_with(network_share().native())) {
        throw std::runtime_error("a namesake is made for a folder of the test share");
    }
    path_ = build_folder() / text.substr(2);
    std::filesystem::create_directories(path_);
}

lost_root_namesake::~lost_root_namesake() {
    // The folders above it stay: removing them once empty could race a namesake that another
    // test program is making.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void copy_installation(std::string_view edition, const std::filesystem::path& folder,
                       const std::filesystem::path& player_data) {
    // Copied from the Linux side: file by file through Wine, a remastered installation
    // (6,000 files) takes about 12 s, against half a second for cp.
    std::filesystem::create_directories(folder);
    // The trailing "/." copies the contents of the installation into folder instead of nesting the
    // installation folder inside it.
    run_linux_shell("cp -R " + shell_quoted(sample_installation(edition)) + "/. " +
                        shell_quoted(folder),
                    folder / L"copied");
    const std::wstring location = player_data.native();
    // The first call only measures. Because the length is passed explicitly, no terminating zero
    // is counted, and the file ends with the last byte of the path.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, location.data(), static_cast<int>(location.size()), nullptr,
                            0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, location.data(), static_cast<int>(location.size()), utf8.data(),
                        bytes, nullptr, nullptr);
    write_file(folder / L"player-data-location.txt", utf8);
}

void copy_player_data(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const wchar_t* name : {L"controller.mpk", L"input.cfg"}) {
        std::filesystem::copy_file(sample_player_data() / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::wstring rom = sample_rom().native();
    write_file(folder / L"rom-location.txt", std::string(rom.begin(), rom.end()));
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read a test file");
    }
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void resize_file_sparse(const std::filesystem::path& file, std::uint64_t size) {
    const unique_file handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!handle || !SetFilePointerEx(handle.get(), end, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle.get())) {
        throw std::runtime_error("cannot resize a test file");
    }
}

std::string read_file_when_placed(const std::filesystem::path& file) {
    std::ifstream stream;
    if (!gui::eventually([&] {
            stream.open(file, std::ios::binary);
            return stream.is_open();
        })) {
        throw std::runtime_error("a test file did not appear");
    }
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
    // Binary mode keeps a line feed from being written as a carriage return and a line feed.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write a test file");
    }
}

} // namespace zaro::test
