// Growing and clearing the delay rings; on the thread that drives the DSP object.
#include "dsp/object/delay_rings.h"

#include <algorithm>

namespace g_t {

void delay_rings_t::grow(int32_t frames) {
  const int32_t m = size();
  if (frames <= m) return;
  for (auto& r : ring) {
    if (pos != 0) std::rotate(r.begin(), r.begin() + pos, r.end());
    r.resize(frames);
  }
  pos = 0;
}

void delay_rings_t::clear(int32_t q, int32_t start, int32_t n) {
  const int32_t m = size();
  if (m == 0) return;
  int32_t p = start % m;
  for (int32_t k = 0; k < n; ++k) {
    ring[q][p] = frame80_t{};
    if (++p == m) p = 0;
  }
}

}  // namespace g_t
