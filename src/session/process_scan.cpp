#include "session/process_scan.h"

#include "foundation/ascii_case.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"

#include <tlhelp32.h>

#include <cwchar>

namespace zaro {
namespace {

constexpr std::wstring_view game_name_prefix = L"zaro";

} // namespace

bool is_other_game_process(std::wstring_view image_name, DWORD process_id, DWORD own_process_id) {
    return process_id != own_process_id &&
           starts_with_ignoring_ascii_case(image_name, game_name_prefix);
}

void ensure_no_other_game_process() {
    const unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        throw user_error(process_check_error);
    }
    const DWORD own_process_id = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring_view image_name(entry.szExeFile,
                                           wcsnlen(entry.szExeFile, std::size(entry.szExeFile)));
        if (is_other_game_process(image_name, entry.th32ProcessID, own_process_id)) {
            throw user_error(other_game_process_error);
        }
    }
}

} // namespace zaro
