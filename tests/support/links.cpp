/*
 * Makes and removes symbolic links by running Linux shell commands from a Windows program under
 * Wine. Paths are translated to Unix names and quoted, the command is started through /bin/sh, and
 * a marker file is polled until it appears. The link object runs one such command when built and
 * another when destroyed.
 */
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
    // Looked up at run time because only Wine's kernel32 exports this function; on Windows the
    // result is null and the call throws.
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
    // Wine allocates the name on the process heap and leaves it to the caller to free, hence the
    // copy first.
    HeapFree(GetProcessHeap(), 0, name);
    return copy;
}

} // namespace

std::string shell_quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : unix_file_name(path)) {
        // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
        // quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void run_linux_shell(const std::string& command, const std::filesystem::path& scratch) {
    // Wine starts a Unix program without a process handle to wait on, so a marker file
    // tells the end.
    std::filesystem::path marker = scratch;
    marker += L".shell-done";
    // The semicolon makes touch run even after a command that failed, so the marker tells the end
    // and not success.
    const std::string script = command + "; touch " + shell_quoted(marker);
    std::wstring command_line = quote_command_line_argument(L"/bin/sh") + L" " +
                                quote_command_line_argument(L"-c") + L" " +
                                quote_command_line_argument(utf8_to_wide(script));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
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
            throw std::runtime_error("the shell command did not finish: " + command);
        }
        Sleep(10);
    }
    // A marker left behind would make the next run with the same scratch path return before its
    // command is done.
    DeleteFileW(marker.c_str());
}

symbolic_link::symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link)
    : link_(link) {
    run_linux_shell("ln -s " + shell_quoted(target) + " " + shell_quoted(link), link);
}

symbolic_link::~symbolic_link() {
    // An exception leaving a destructor would end the whole test program, so a failed removal is
    // ignored.
    try {
        run_linux_shell("rm -f " + shell_quoted(link_), link_);
    } catch (const std::exception&) {
    }
}

} // namespace zaro::test
