// Volume and level mapping; any thread.
#include "playback/player/wasapi/volume_level.h"

#include <algorithm>
#include <cmath>

namespace g_t {

double volume_to_level(long volume) {
  if (volume == -10000) return 0.0;
  if (volume == 0) return 1.0;
  return std::clamp(std::pow(10.0, volume / 1000.0), 0.0, 1.0);
}

long level_to_volume(float level) {
  if (level == 0.0f) return -10000;
  if (level == 1.0f) return 0;
  return static_cast<long>(std::log10(level) * 1000.0f);
}

}  // namespace g_t
