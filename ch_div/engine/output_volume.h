// The output volume as the channel divider's main window shows and sets it, in hundredths of a decibel
// (-10000 to 0): through the engine's audio-system volume or its soft volume for WASAPI outputs, through the
// buffer's volume for DirectSound. UI thread.
#pragma once
#include <cstdint>

#include "ch_div/engine/ch_div.h"

namespace g_t {

// A volume scalar in hundredths of a decibel: -10000 for 0.0, 0 for 1.0, else 1000 x log10(s) truncated
// toward zero, in single precision.
int32_t scalar_to_hundredths(float scalar);
// Hundredths of a decibel as a volume scalar: 0.0 for -10000, 1.0 for 0, else 10^(v / 1000) within
// [0.0, 1.0], the exponent in single precision.
float hundredths_to_scalar(int32_t hundredths);

// `soft_volume_switch`: the main window's switch that moves a WASAPI output's volume into the engine.
int32_t get_output_volume(ch_div_t& engine, bool soft_volume_switch);
void set_output_volume(ch_div_t& engine, bool soft_volume_switch, int32_t hundredths);

}  // namespace g_t
