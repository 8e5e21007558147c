// The open settings window's lists of profile names, as the settings' profile-folder watch changes
// them: the profile page's list box and the audio output page's combo box. UI thread.
#pragma once
#include <vector>

#include "ch_div/settings/profile_hooks.h"

namespace g_t {

// Empty while no settings window is open. The lists stay valid until the window closes.
std::vector<name_list_t*> open_profile_name_lists();

}  // namespace g_t
