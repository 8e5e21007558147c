// The output pairs' delay rings: one ring of stereo extended frames per pair, all of one size and sharing
// one position; on the thread that drives the DSP object.
#pragma once
#include <cstdint>
#include <vector>

#include "dsp/iir/lanes.h"

namespace g_t {

struct delay_rings_t {
  static constexpr int32_t pairs = 4;
  std::vector<frame80_t> ring[pairs];
  int32_t pos = 0;  // frame of the next block's first output

  int32_t size() const { return static_cast<int32_t>(ring[0].size()); }

  // Grows every ring to at least `frames` (never shrinks). The frames are first laid out from `pos` on, so
  // that `pos` becomes 0 and every frame keeps its distance from it (delayed frames written past the end of
  // the last block stay where they will be read); the new frames at the end are zero.
  void grow(int32_t frames);

  // Zeroes `n` frames of pair q's ring from `start`, wrapping.
  void clear(int32_t q, int32_t start, int32_t n);
};

}  // namespace g_t
