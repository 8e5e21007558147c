// What the channel-divider program puts behind the seams of the panes and the profile editor it shares
// with the main program: its one main window in place of the main-window list, its engine in place of
// the player views, and the open settings window's lists for the settings' profile-folder watch. UI
// thread.
#pragma once

namespace g_t {

class main_window_t;

// Makes `mw` the window the shared panes and editors work for, its settings command open the settings
// window, and the settings keep that window's profile lists and editors in step with the profile folder.
void install_config_window(main_window_t* mw);

}  // namespace g_t
