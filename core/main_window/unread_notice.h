// The one notice of a run about state and settings files that exist but could not be read at
// start-up (their stores are not saved in this run). UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// The first call, made as the first main window appears, shows the notice over `owner` once the
// window is up, when any file was noted; later calls do nothing.
void tell_unread_state_files(HWND owner);

}  // namespace g_t
