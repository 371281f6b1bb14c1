// The process entry of every edition.
#include "foundation/bounded_file_reading.h"
#include "foundation/text_conversion.h"
#include "foundation/unique_handle.h"
#include "foundation/user_error.h"
#include "session/game_session.h"
#include "startup/fatal_error_report.h"
#include "startup/installed_files.h"
#include "startup/launch_options.h"
#include "startup/player_data_location.h"
#include "startup/process_state.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zaro {
namespace {

inline constexpr const char* user_folder_unavailable_error =
    "Cannot locate your Windows user folder.";
inline constexpr const char* application_unlocatable_error = "Cannot locate this application.";
inline constexpr DWORD module_path_capacity = 32768;

// Only the success of the lookup matters; the path itself is thrown away.
void require_user_folder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    // The caller must free this buffer even when the lookup fails, so it is released before the
    // check that can raise. CoTaskMemFree accepts null.
    CoTaskMemFree(folder);
    if (FAILED(result)) {
        throw user_error(user_folder_unavailable_error);
    }
}

std::filesystem::path executable_folder() {
    std::vector<wchar_t> buffer(module_path_capacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), module_path_capacity);
    // A path that does not fit is cut and the returned length equals the capacity, so 32768 means
    // truncated and 0 means failed.
    if (length == 0 || length >= module_path_capacity) {
        throw user_error(application_unlocatable_error);
    }
    return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
}

} // namespace
} // namespace zaro

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace zaro;
    app_instance = instance;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int argc = 0;
    unique_local_memory argv_memory(CommandLineToArgvW(GetCommandLineW(), &argc));
    const auto* argv = static_cast<const wchar_t* const*>(argv_memory.get());
    // A failed split gives null; with argc at 0 the parser sees no options and the start continues
    // with the defaults.
    if (argv == nullptr) {
        argc = 0;
    }
    int result = 0;
    try {
        require_user_folder();
        // Set before parsing so that --directory can replace it.
        application_folder = executable_folder();
        launch_options options;
        parse_launch_options(argc, argv, options);
        argv_memory.reset();
        // Runs after parsing, since --directory may have changed the folder in which the location
        // file is looked up.
        if (!options.data_dir_given) {
            read_player_data_location();
        }
        // The application check wins when both checks are requested. Either one ends the process
        // with 0 on success, without a game session.
        if (options.verify_application) {
            verify_installed_files();
        } else if (options.verify_rollback_helper) {
            verify_rollback_helper();
        } else {
            result = run_game_session(options.preflight);
        }
    } catch (const std::exception& error) {
        argv_memory.reset();
        // The report uninitialises COM itself, so this path must not also reach the CoUninitialize
        // below.
        return report_fatal_error(error);
    }
    CoUninitialize();
    return result;
}
