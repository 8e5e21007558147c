// The targets of the channel divider's hostile-input program (its settings class shares its name with
// the main program's, so it has a program of its own).
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

target_list_t make_targets() {
  target_list_t targets;
  targets.push_back(make_config_ch_div_ini_target());
  return targets;
}

}  // namespace g_t::fuzz
