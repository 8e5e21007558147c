// The per-pair work of a block, on the band thread of each output pair: the pair's ring filled where the
// block goes, mixed from the ways, and after the bands the pair's output channels of the block.
#include <algorithm>
#include <cstring>

#include "dsp/object/ch_div_inner.h"
#include "dsp/iir/lanes.h"
#include "dsp/object/quantiser.h"

namespace g_t {

template <class add_t>
void ch_div_inner_t::for_each_route(int32_t q, add_t add) {
  const int32_t m = delay_lines.size();
  const int32_t ways = static_cast<int32_t>(params.ways);
  frame80_t* ring = delay_lines.ring[q].data();
  const int32_t start = (delay_lines.pos + delays[q]) % m;
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t w = 0; w < ways; ++w)
      for (int32_t s = 0; s < 2; ++s) {
        const int32_t r = 2 * w + s, c = 2 * q + j;
        if (mix_matrix[r][c] == float80_t(0) || way_gain_check[w] == 0.0) continue;
        const float80_t g = params.invs[w] ? -way_gain[w] : way_gain[w];
        add(ring, start, m, w, s, j, g, mix_matrix[r][c]);
      }
}

namespace {

// Adds term(k) to side j of ring frames t, t + 1, ... (wrapping at m) for k < n. The first route into a
// side starts from zero instead of what the ring held, as if the block's frames had been cleared first.
template <class term_t>
void accumulate(frame80_t* ring, int32_t t, int32_t m, int32_t n, int32_t j, bool first, term_t term) {
  float80_t pair80_t::*side = j ? &pair80_t::r : &pair80_t::l;
  for (int32_t k = 0; k < n; ++k) {
    float80_t& target = ring[t].*side;
    target = (first ? float80_t(0) : target) + term(k);
    if (++t == m) t = 0;
  }
}

// Quantises n frames of `count` channels from ring position `pos` (ring size m) into `size`-byte samples,
// frame after frame; false at the first frame that would lower the clip gain, which would change every later
// sample of every channel. A pair with one channel leaves the other lane at 0, so that it never stands for
// a clip.
template <int32_t size>
bool quantise_frames(const frame80_t* ring, int32_t pos, int32_t m, int32_t n, int32_t count, double clip_gain,
                     int32_t scale, __m128d& error, uint8_t* out) {
  for (int32_t k = 0; k < n; ++k, out += count * size) {
    __m128i i;
    const __m128d x = count == 2 ? load_frame(ring[pos]) : _mm_set_sd(static_cast<double>(ring[pos].l));
    if (!quantise_pair(x, clip_gain, scale, error, i)) return false;
    if (++pos == m) pos = 0;
    // The low `size` bytes of each sample, little-endian as the machine stores them.
    const uint32_t l = static_cast<uint32_t>(_mm_cvtsi128_si32(i));
    const uint32_t r = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)));
    std::memcpy(out, &l, size);
    if (count == 2) std::memcpy(out + size, &r, size);
  }
  return true;
}

}  // namespace

void ch_div_inner_t::fill_pair(int32_t q) {
  const int32_t n = pair_block.n;
  bool routed[2] = {};
  auto add = [&](frame80_t* ring, int32_t t, int32_t m, int32_t w, int32_t s, int32_t j, float80_t g,
                 float80_t entry) {
    const bool first = !routed[j];
    routed[j] = true;
    if (pair_block.mix == pair_block_t::iir_mix) {
      const float80_t coefficient = ((g * master_gain) * entry) * balance[j];
      if (way_in_doubles[w]) {
        const d2_t* x = way_blocks64[w].data();
        accumulate(ring, t, m, n, j, first, [&](int32_t k) { return coefficient * float80_t(x[k].v[s]); });
      } else {
        const frame80_t* x = way_buffers[w].data();
        accumulate(ring, t, m, n, j, first, [&](int32_t k) { return coefficient * (s ? x[k].r : x[k].l); });
      }
    } else {
      // Multiplied in this order for every frame, as the FIR way's double output comes.
      const double* x = pair_block.fir_out[w];
      accumulate(ring, t, m, n, j, first, [&](int32_t k) {
        return (((float80_t(x[2 * k + s]) * g) * master_gain) * entry) * balance[j];
      });
    }
  };
  if (pair_block.mix != pair_block_t::no_mix) for_each_route(q, add);
  const int32_t m = delay_lines.size();
  frame80_t* ring = delay_lines.ring[q].data();
  for (int32_t j = 0; j < 2; ++j)
    if (!routed[j])
      for (int32_t k = 0, t = (delay_lines.pos + delays[q]) % m; k < n; ++k, t = t + 1 == m ? 0 : t + 1)
        (j ? ring[t].r : ring[t].l) = float80_t(0);
}

void ch_div_inner_t::emit_pair(int32_t q) {
  pair_block_t& b = pair_block;
  b.clipped[q] = false;
  const int32_t m = delay_lines.size();
  const int32_t scale = quantiser_scale(params.bits);
  const int32_t first = 2 * q, count = std::min(out_channels - first, 2);
  if (count <= 0 || (!b.direct && scale == 0)) return;
  const int32_t size = b.direct ? 12 : static_cast<int32_t>(params.bits / 8);
  const frame80_t* ring = delay_lines.ring[q].data();
  // The pair's own frames of `count` samples; the caller interleaves them into the result.
  uint8_t* out = b.pair_out[q].data();
  const size_t stride = size_t(count) * size;
  int32_t pos = delay_lines.pos;
  if (b.direct) {
    for (int32_t k = 0; k < b.n; ++k, out += stride) {
      std::memcpy(out, &ring[pos].l.v, 10);
      if (count == 2) std::memcpy(out + 12, &ring[pos].r.v, 10);
      if (++pos == m) pos = 0;
    }
    return;
  }
  __m128d error = _mm_set_pd(count == 2 ? quant_error[first + 1] : 0.0, quant_error[first]);
  bool done = true;
  switch (size) {
    case 2: done = quantise_frames<2>(ring, pos, m, b.n, count, clip_gain, scale, error, out); break;
    case 3: done = quantise_frames<3>(ring, pos, m, b.n, count, clip_gain, scale, error, out); break;
    default: done = quantise_frames<4>(ring, pos, m, b.n, count, clip_gain, scale, error, out); break;
  }
  if (!done) {
    b.clipped[q] = true;
    return;
  }
  double e[2];
  _mm_storeu_pd(e, error);
  for (int32_t c = 0; c < count; ++c) b.error[first + c] = e[c];
}

}  // namespace g_t
