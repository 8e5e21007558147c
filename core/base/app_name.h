// Application name, program folder and per-user folder: how every program of the system finds its
// siblings and the names (mutex, pipes, windows) by which they meet. Safe on any thread.
#pragma once
#include <string>

namespace g_t {

constexpr size_t app_name_capacity = 512;  // wide characters, terminating NUL included

// The name from "app_name.ini" (section global, key app_name) beside the program, or
// "velkin_player". Read once per process; the buffer never changes afterwards.
const wchar_t* get_app_name();

// prefix + application name + suffix, cut to fit a buffer of `capacity` characters (NUL included),
// so an over-long application name never overruns a fixed-size system name.
std::wstring make_app_derived_name(const wchar_t* prefix, const wchar_t* suffix,
                                   size_t capacity = app_name_capacity);

// The plug-in host's archive helper, started by the host from the program folder.
constexpr const wchar_t* archive_helper_exe_name = L"velkin_player_dot_net_host.exe";

// Window class names and pipe names are limited by the system to 256 characters (NUL included).
constexpr size_t class_name_capacity = 256;
constexpr size_t pipe_name_capacity = 256;

// "\\.\pipe\" + application name + suffix, cut to the system's limit for pipe names; both ends of
// a pipe derive it the same way.
std::wstring make_pipe_name(const wchar_t* suffix);

// The program folder with a trailing backslash, with the "\\?\" prefix unless it is a UNC path.
std::wstring get_module_dir();

// Applies the program-folder rule to an executable path (exposed for tests).
std::wstring module_dir_from_path(const std::wstring& exe_path);

// Strips a leading "\\?\" (not "\\?\UNC\") so that APIs without long-path support accept the path.
std::wstring without_long_prefix(const std::wstring& path);

// "%APPDATA%\" + application name + "\" (the per-user folder; not created here).
std::wstring get_user_dir();

}  // namespace g_t
