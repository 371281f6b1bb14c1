#include "session/game_session.h"

#include "playmods/mods_settings.h"
#include "playmods/play_mods_window.h"
#include "playmods/texture_pack.h"
#include "session/edition_rule.h"
#include "session/game_environment.h"
#include "session/game_launch.h"
#include "session/player_data_checks.h"
#include "session/process_scan.h"
#include "session/rom_image.h"
#include "session/rom_location.h"
#include "session/session_lock.h"
#include "session/update_helper_handoff.h"
#include "startup/installed_files.h"
#include "startup/process_state.h"

#include <memory>
#include <string>

namespace zaro {

// The ROM, the chosen mods settings and the lock are locals in the order they are acquired,
// so every way out releases the lock first, then the settings, then the ROM.
int run_game_session(bool preflight) {
    verify_installed_files();
    check_player_data();

    std::unique_ptr<rom_image> rom;
    if (!run_rom_step(preflight, rom)) {
        return 0;
    }
    if (!apply_edition_rule(preflight)) {
        return 0;
    }

    mods_settings chosen{.enabled = false, .folder = {}};
    if (!run_play_mods_window(application_folder, player_data_folder, chosen)) {
        return 0;
    }
    verify_installed_files();
    validate_external_pack_settings(chosen, application_folder, player_data_folder);

    const session_lock lock(player_data_folder);
    ensure_no_other_game_process();
    scrub_inherited_environment();
    const std::filesystem::path update_request = export_game_environment(chosen);
    session_log_handles log = open_session_log();
    const std::wstring command_line = build_game_command_line();
    const DWORD exit_code = run_game_process(std::move(log), command_line);
    start_update_helper(exit_code, update_request);
    report_game_exit(exit_code);
    return static_cast<int>(exit_code);
}

} // namespace zaro
