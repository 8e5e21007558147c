// What a profile-folder watch changes in the open settings window: the profile page's list box and the
// audio-output page's combo box, and the profile editors the profile page opened. Both programs build
// it against their own settings window. UI thread.
#pragma once
#include <vector>

#include "core/settings/ch_div_params.h"
#include "core/settings/profile_name_list.h"

namespace g_t {

// Empty while no settings window is open. The lists stay valid until the window closes or the next
// call.
std::vector<name_list_t*> open_profile_name_lists();

// Every open profile editor whose profile has the name of `params` (without regard to case) shows it,
// and it becomes the editor's Cancel point.
void update_open_profile_editors(const ch_div_params_t& params);

}  // namespace g_t
