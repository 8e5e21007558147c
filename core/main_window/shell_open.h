// The shell's "open" verb on a file, as the main window runs it for what no pane shows. Tests put a
// recorder in its place. Pool threads.
#pragma once

namespace g_t {

// Opens `file` with `folder` as its working folder, shown, with no owner window.
extern void (*g_shell_open)(const wchar_t* file, const wchar_t* folder);

}  // namespace g_t
