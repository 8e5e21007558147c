// The FIR path's block steps: design, history, derived ways and shifts; caller's thread under the DSP
// lock, never while a way convolves.
#include "dsp/fir/fir_crossover.h"

#include <algorithm>

#include "core/settings/ch_div_params.h"

namespace g_t {

fir_crossover_t::fir_crossover_t(const ch_div_params_t* profile) : params(profile) {
  for (int32_t w = 0; w < 4; ++w) ways[w] = std::make_unique<fir_way_t>(w, params, &history);
}

int32_t fir_crossover_t::way_count() const { return fir_way_count(*params); }

void fir_crossover_t::design(double fs) {
  const ch_div_params_t& p = *params;
  const int32_t n = way_count();
  int32_t lmax = 1, mmax = 1;
  for (int32_t w = 0; w < n; ++w) {
    fir_way_t& way = *ways[w];
    // A linked two-way bottom end: the delayed input minus the way above it.
    way.derived = w < n - 1 && !p.hp_enable[w] && p.lp_enable[w] && p.link[w] && p.hp_enable[w + 1] &&
                  !p.lp_enable[w + 1];
    way.prepare(fs);
    lmax = std::max(lmax, way.kernel_length);
    mmax = std::max(mmax, way.fft_size);
  }
  fill = (lmax - 1) / 2 + mmax;
}

void fir_crossover_t::begin_block(const int32_t* samples, int32_t n) {
  history.grow(fill + n);
  fir_frame_t* in = history.data() + fill;
  for (int32_t k = 0; k < n; ++k)
    in[k] = fir_frame_t{samples[2 * k] * fir_sample_scale, samples[2 * k + 1] * fir_sample_scale};
  fill += n;
  for (int32_t w = 0; w < way_count(); ++w) {
    fir_way_t& way = *ways[w];
    way.want = n;
    // The last FFT block of this block starts before frame n and writes fft_size frames.
    way.output.grow(std::max(way.produced, n) + way.fft_size);
  }
}

void fir_crossover_t::finish_block(int32_t n) {
  const int32_t count = way_count();
  for (int32_t w = 0; w < count; ++w) {
    if (!ways[w]->derived) continue;
    fir_frame_t* out = ways[w]->output.data();
    const fir_frame_t* above = ways[w + 1]->output.data();
    for (int32_t k = 0; k < n; ++k)
      out[k] = fir_frame_t{history[k].l - above[k].l, history[k].r - above[k].r};
  }
  history.shift_left(n, fill - n);
  fill -= n;
  for (int32_t w = 0; w < count; ++w) ways[w]->in_pos -= n;
}

void fir_crossover_t::consume(int32_t n) {
  for (int32_t w = 0; w < way_count(); ++w) {
    fir_way_t& way = *ways[w];
    // The look-ahead beyond the block and the overlap tail of the last FFT block move to the front;
    // every frame after them is overwritten before it is read.
    way.output.shift_left(n, std::min(way.produced - n + way.kernel_length - 1, way.output.capacity() - n));
    way.produced -= n;
  }
}

}  // namespace g_t
