#pragma once

// The identifiers of the Play / Mods window's controls; the buttons' are their commands.
namespace zaro {

inline constexpr int tab_control_id = 100;
inline constexpr int choose_pack_command = 201;
inline constexpr int enable_pack_command = 202;
inline constexpr int validate_pack_command = 203;
inline constexpr int play_command = 301;
inline constexpr int close_command = 302;
inline constexpr int updates_command = 303;

} // namespace zaro
