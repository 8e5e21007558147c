// The channel-divider profile folder followed through shell notifications: profiles added, renamed,
// deleted and edited on disk reach the settings' list, the open settings window and every player
// view. UI thread.
#pragma once
#include "filesys/change_notify_t.h"

namespace g_t {

// One shell notification; anything outside the profile folder, or not about a ".chd" file, is left
// alone.
void on_shell_change_ch_div(change_notify_t::cn_event_t* ev);

}  // namespace g_t
