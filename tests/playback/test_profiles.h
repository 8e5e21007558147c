// Channel-divider profiles the playback tests play through; test thread.
#pragma once
#include <cstdint>

#include "core/settings/ch_div_params.h"

namespace playback_test {

// Two ways whose sections are all off, so that each way passes its input; output pairs 0 .. pairs-1.
inline ch_div_params_t unity_two_way(uint32_t bits, int pairs) {
  ch_div_params_t p;
  p.ways = 2;
  p.bits = bits;
  p.out_samp = 48000;
  p.filter_type = 2;
  for (int c = 0; c < 8; ++c) p.mask[c] = c < 2 * pairs;
  for (int w = 0; w < 4; ++w) p.lp_enable[w] = p.hp_enable[w] = 0;
  return p;
}

}  // namespace playback_test
