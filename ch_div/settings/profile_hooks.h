// Where the channel divider's settings reach the windows that show profiles: the main window's output
// menu and engine, and the open settings window's profile lists and editors. UI thread.
#pragma once
#include <functional>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "core/settings/profile_name_list.h"

namespace g_t {

// Filled by the windows that exist; an unset entry does nothing.
struct profile_hooks_t {
  // The main window rebuilds its output menu from the profile list.
  std::function<void()> update_output_menu;
  // The main window applies a changed profile to the running engine.
  std::function<void(ch_div_params_t* params)> update_ch_div_params;
  // The open settings window's profile list box and audio-output combo box (none while it is closed).
  std::function<std::vector<name_list_t*>()> profile_name_lists;
  // Every open profile editor whose profile has this name (without regard to case) takes this profile.
  std::function<void(const ch_div_params_t& params)> update_profile_editors;
};

}  // namespace g_t
