// The main window's output volume in hundredths of a decibel. UI thread.
#include "ch_div/engine/output_volume.h"

#include <algorithm>
#include <cmath>

namespace g_t {

int32_t scalar_to_hundredths(float scalar) {
  // The logarithm of zero is minus infinity, which has no valid integer conversion, so exact zero
  // must leave before the cast below.
  if (scalar == 0.0f) return -10000;
  if (scalar == 1.0f) return 0;
  // A scalar of 0.5 gives log10 of about -0.30103 and so -301.
  return static_cast<int32_t>(std::log10(scalar) * 10.0f * 100.0f);
}

float hundredths_to_scalar(int32_t hundredths) {
  if (hundredths == -10000) return 0.0f;
  if (hundredths == 0) return 1.0f;
  const float exponent = static_cast<float>(hundredths) * 0.1f * 0.01f;
  // A positive input would give a power above 1.0, so the clamp caps it at full volume: 500
  // becomes 3.16 and then 1.0.
  return std::clamp(std::pow(10.0f, exponent), 0.0f, 1.0f);
}

int32_t get_output_volume(ch_div_t& engine, bool soft_volume_switch) {
  // DirectSound already counts in hundredths of a decibel, so its value passes through
  // unconverted.
  if (!engine.is_wasapi) {
    LONG volume = 0;
    engine.output_dsound_buffer->GetVolume(&volume);
    return volume;
  }
  const float scalar = soft_volume_switch ? static_cast<float>(engine.soft_volume.load()) : engine.get_volume();
  return scalar_to_hundredths(scalar);
}

void set_output_volume(ch_div_t& engine, bool soft_volume_switch, int32_t hundredths) {
  if (!engine.is_wasapi) {
    engine.output_dsound_buffer->SetVolume(hundredths);
    return;
  }
  const float scalar = hundredths_to_scalar(hundredths);
  if (soft_volume_switch)
    engine.soft_volume = scalar;
  else
    engine.set_volume(scalar);
}

}  // namespace g_t
