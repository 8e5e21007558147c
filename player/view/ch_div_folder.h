// The channel-divider profile folder followed through shell notifications: profiles added, renamed,
// deleted and edited on disk reach the settings' list, the open settings window and every player
// view. UI thread.
#pragma once
#include <functional>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "core/settings/profile_name_list.h"
#include "filesys/shell/change_notify_t.h"

namespace g_t {

// What the handler asks of the open settings window; the program installs the settings window's
// answers. Unset, nothing is asked.
struct ch_div_folder_seams_t {
  // The profile page's list box and the audio-output page's combo box; none while no settings window
  // is open.
  std::function<std::vector<name_list_t*>()> profile_name_lists;
  // Every open profile editor of the profile's name shows the profile and keeps it as its Cancel point.
  std::function<void(const ch_div_params_t& params)> update_profile_editors;

  static ch_div_folder_seams_t& inst() {
    static ch_div_folder_seams_t seams;
    return seams;
  }
};

// One shell notification; anything outside the profile folder, or not about a ".chd" file, is left
// alone.
void on_shell_change_ch_div(change_notify_t::cn_event_t* ev);

}  // namespace g_t
