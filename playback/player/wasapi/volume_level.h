// How IBasicAudio volumes (hundredths of a decibel, -10000 silent) map to the renderer's linear levels and
// back. Pure functions, any thread.
#pragma once

namespace g_t {

// -10000 gives 0, 0 gives 1, anything else 10^(volume / 1000) within [0, 1].
double volume_to_level(long volume);
// 0 gives -10000, 1 gives 0, anything else log10(level) × 1000 truncated toward zero.
long level_to_volume(float level);

}  // namespace g_t
