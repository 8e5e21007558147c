// The settings object of the channel-divider program, for the panes it shares with the main program.
#pragma once
#include <memory>
#include <vector>

#include "ch_div/settings/config_params.h"

namespace g_t {

inline config_params_t* pane_settings() { return config_params_t::inst(); }
// The settings' channel-divider profiles, in list order.
template <class settings_t>
auto& pane_profiles(settings_t& c) {
  return c.profiles;
}

}  // namespace g_t
