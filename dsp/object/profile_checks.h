// Range checks of a profile before the DSP object takes it, and the classes of change between two
// profiles; any thread.
#pragma once
#include <cstdint>

#include "core/settings/ch_div_params.h"

namespace g_t {

// Brings values that would overrun the per-way arrays, divide by zero or put NaN into filter state into
// range: ways to 1..4, the rate to 1000..1000000 Hz, negative delays to 0, overshoot <= 0 to 1, crossover
// and band frequencies <= 0 to 1 Hz and >= rate / 2 to 0.499 x rate, FIR frequencies <= 0 (or NaN) to
// 1 Hz, Q <= 0 to 1/sqrt(2), bandwidth <= 0 to 1 octave. Values in range are left exactly as they are.
void bring_into_range(ch_div_params_t& p);

struct profile_changes_t {
  bool format = false;     // needs another output format: a new DSP object
  bool crossover = false;  // the crossover must be designed again
  bool design = false;     // bands, overshoot, precision, delays, gains, matrix or balance changed
};

// How `next` differs from `now`; `out_channels` is the channel count of the object's output format.
profile_changes_t compare_profiles(const ch_div_params_t& now, const ch_div_params_t& next, int32_t out_channels);

}  // namespace g_t
