// The settings object that the panes shared by both programs change. The main program's is the one
// below; the channel-divider program builds the same pane sources with its own header of this name
// first on their include path.
#pragma once
#include <memory>
#include <vector>

#include "core/settings/config_params.h"

namespace g_t {

inline config_params_t* pane_settings() { return config_params_t::inst(); }
// The settings' channel-divider profiles, in list order.
template <class settings_t>
auto& pane_profiles(settings_t& c) {
  return c.ch_div_params;
}

}  // namespace g_t
