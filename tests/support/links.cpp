#include "support/links.h"

#include "foundation/command_line_quoting.h"
#include "foundation/text_conversion.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace zaro::test {
namespace {

using unix_file_name_function = char*(CDECL*)(const WCHAR*);

std::string unix_file_name(const std::filesystem::path& path) {
    const auto function = reinterpret_cast<unix_file_name_function>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (function == nullptr) {
        throw std::runtime_error("symbolic links for tests are made through Wine");
    }
    char* name = function(path.c_str());
    if (name == nullptr) {
        throw std::runtime_error("no Unix name for " + path.string());
    }
    std::string copy(name);
    HeapFree(GetProcessHeap(), 0, name);
    return copy;
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a shell command on the Linux side and waits for it. Wine starts a Unix program
// without a process handle to wait on, so the command leaves its exit status in a marker
// file named after `beside` (moved into place whole, so it is never seen half written).
void run_unix_command(const std::string& command, const std::filesystem::path& beside) {
    std::filesystem::path marker = beside;
    marker += L".unix-status";
    const std::string status = shell_quoted(unix_file_name(marker.parent_path())) + "/" +
                               shell_quoted(marker.filename().string());
    const std::string script =
        command + "; echo $? > " + status + ".part && mv " + status + ".part " + status;
    std::wstring line = quote_command_line_argument(L"/bin/sh") + L" " +
                        quote_command_line_argument(L"-c") + L" " +
                        quote_command_line_argument(utf8_to_wide(script));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start /bin/sh");
    }
    if (process.hProcess != nullptr) {
        CloseHandle(process.hProcess);
    }
    if (process.hThread != nullptr) {
        CloseHandle(process.hThread);
    }
    const ULONGLONG end = GetTickCount64() + 20000;
    while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > end) {
            throw std::runtime_error("a Unix command did not finish: " + command);
        }
        Sleep(5);
    }
    char code[16] = {};
    if (FILE* file = _wfopen(marker.c_str(), L"rb")) {
        fread(code, 1, sizeof code - 1, file);
        fclose(file);
    }
    DeleteFileW(marker.c_str());
    if (std::string(code) != "0\n") {
        throw std::runtime_error("a Unix command failed: " + command);
    }
}

} // namespace

void make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    // The link's own name is appended on the Unix side: it does not exist yet.
    const std::string link_name = shell_quoted(unix_file_name(link.parent_path())) + "/" +
                                  shell_quoted(link.filename().string());
    run_unix_command("ln -s -- " + shell_quoted(unix_file_name(target)) + " " + link_name, link);
}

void remove_symbolic_link(const std::filesystem::path& link) {
    const std::string link_name = shell_quoted(unix_file_name(link.parent_path())) + "/" +
                                  shell_quoted(link.filename().string());
    // rm without -r removes a link and refuses a real folder.
    run_unix_command("rm -f -- " + link_name, link);
}

symbolic_link::symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link)
    : link_(link) {
    make_symbolic_link(target, link);
}

symbolic_link::~symbolic_link() {
    try {
        remove_symbolic_link(link_);
    } catch (const std::exception&) {
        // Nothing safe is left to do; the folder's removal may then empty the target.
    }
}

} // namespace zaro::test
