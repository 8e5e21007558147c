// One block through the DSP object: conversion, crossover, mix into the delay rings, bands and overshoot,
// output and levels. On the caller's thread under the DSP lock; the forks run on the worker sets: the pair
// threads split the block into the IIR ways, then do everything per output pair, in one fork.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/cs.h"
#include "dsp/object/ch_div_inner.h"
#include "dsp/object/quantiser.h"

namespace g_t {

// Turns one block of PCM into output bytes: the converter brings it to the internal format, the
// crossover splits it into ways, the pair threads mix those into the delay rings and write their
// own channels, and the caller interleaves the result. The lock is held for the whole block. The
// ring position stays put until the output is written, so filling, emitting and rewriting start
// from the same frame. Clip gain and rounding errors carry over from block to block, which is why
// a block that clips is quantised again in order.
std::vector<uint8_t> ch_div_inner_t::process(const WAVEFORMATEX* format, const void* data, uint32_t bytes,
                                             bool direct) {
  std::vector<uint8_t> result;
  process(format, data, bytes, direct, result);
  return result;
}

void ch_div_inner_t::process(const WAVEFORMATEX* format, const void* data, uint32_t bytes, bool direct,
                             std::vector<uint8_t>& result) {
  result.clear();
  lock_t held(&lock);
  set_x87_environment();
  // A null format means the same format as before. A changed one also discards the converter, so
  // no tail of the old stream runs into the new one.
  if (format && !same_format(in_format, format)) {
    in_format = copy_format(format);
    xover_ready = false;
    design_ready = false;
    resampler.reset();
  }
  if (in_format.empty() || internal_format.empty()) return;
  if (!resampler) {
    resampler = make_converter();
    converter_ok = resampler->set_types(as_format(in_format), as_format(internal_format));
  }
  // A format the converter refused gives empty blocks until the next format comes.
  if (!converter_ok) return;
  if (!design_ready) design();
  if (!xover_ready) design_crossover();

  resampler->process(data, bytes, converted);
  // A converted frame is two int32 samples, 8 bytes: 3840 bytes make 480 frames.
  const int32_t n = static_cast<int32_t>(converted.size() / 8);
  // The converter may hold input back and give no frames yet; a pending level reset is still
  // honoured, since meter() is not reached.
  if (n == 0) {
    if (levels_reset) {
      for (volatile double& l : levels) l = 0;
      levels_reset = false;
    }
    return;
  }
  const int32_t channels = out_channels;
  const uint32_t bits = params.bits;
  // The zeros matter for a width that quantiser_scale does not know: nothing is written then and
  // the block stays silent.
  result.assign(size_t(n) * channels * (direct ? 12 : bits / 8), 0);

  int32_t dmax = 0;
  for (int32_t d : delays) dmax = std::max(dmax, d);
  // A pair writes n frames starting its delay after pos, so the ring needs both lengths: 480
  // frames with a longest delay of 100 need 580. In a smaller ring the delayed end would wrap onto
  // frames of this block. Growing can move the storage and set pos to 0, so the size, position and
  // ring pointers are read afterwards.
  delay_lines.grow(n + dmax);
  const int32_t m = delay_lines.size();
  for (int32_t q = 0; q < 4; ++q) {
    bool used = false;
    for (int32_t r = 0; r < 8; ++r) used |= mix_matrix[r][2 * q] != float80_t(0) || mix_matrix[r][2 * q + 1] != float80_t(0);
    used_pairs[q] = used;
  }

  pair_block_t& b = pair_block;
  b.n = n;
  b.direct = direct;
  b.mix = pair_block_t::no_mix;
  // Sized for two channels even where a pair has one; the buffers are kept and only grow.
  const size_t pair_bytes = size_t(n) * 2 * (direct ? 12 : bits / 8);
  for (auto& o : b.pair_out)
    if (o.size() < pair_bytes) o.resize(pair_bytes);
  const int32_t* samples = reinterpret_cast<const int32_t*>(converted.data());
  if (params.filter_type == 2) {
    for (int32_t w = 0; w < 4; ++w) {
      if (static_cast<int32_t>(way_buffers[w].size()) < n) way_buffers[w].resize(n);
      way_blocks64[w].grow(n);
    }
    // The IIR split is only prepared here and runs as the first stage of the fork; the FIR split
    // below is finished before the fork starts.
    xover_block = xover_block_t{n, samples};
    b.mix = pair_block_t::iir_mix;
  } else if (params.filter_type == 0 || params.filter_type == 1) {
    run_fir_crossover(samples, n);
    b.mix = pair_block_t::fir_mix;
  }

  // Each pair's thread fills its ring for the block, runs its bands and writes its output channels.
  frame80_t* rings[4];
  for (int32_t q = 0; q < 4; ++q) rings[q] = delay_lines.ring[q].data();
  const band_workers_t::pair_steps_t steps{
      [](void* self, int32_t q) { static_cast<ch_div_inner_t*>(self)->fill_pair(q); },
      [](void* self, int32_t q) { static_cast<ch_div_inner_t*>(self)->emit_pair(q); }, this};
  const job_threads_t::stage_t crossover{
      [](void* self, int32_t w) { static_cast<ch_div_inner_t*>(self)->apply_crossover(w); }, this,
      static_cast<int32_t>(params.ways)};
  band_workers.run(rings, delay_lines.pos, m, n, channels / 2, &steps,
                   b.mix == pair_block_t::iir_mix ? &crossover : nullptr);
  // Each pair stops at a sample that would lower the shared clip gain, because that changes later
  // samples of the other channels too. One such pair is enough to redo the whole block serially
  // from the rings, starting from the rounding errors of the previous block.
  if (!direct && (b.clipped[0] || b.clipped[1] || b.clipped[2] || b.clipped[3])) {
    write_output(n, direct, result);
  } else {
    interleave_output(n, direct, result);
    // Committed only when no pair clipped; write_output updates quant_error itself and needs the
    // old values to start from.
    if (!direct)
      for (int32_t o = 0; o < channels; ++o) quant_error[o] = b.error[o];
  }
  // Has to wait for the fork, since fill_pair reads the FIR output there.
  if (b.mix == pair_block_t::fir_mix) consume_fir(n);

  const int32_t old_pos = delay_lines.pos;
  // With pos 500, 480 frames and a ring of 580 the next block starts at 400. The level meter still
  // needs the old position.
  delay_lines.pos = (old_pos + n) % m;
  meter(old_pos, n);
}

// Goes frame by frame and channel by channel, so that a clip gain lowered by one sample holds for
// all samples after it, in the other channels as well.
void ch_div_inner_t::write_output(int32_t n, bool direct, std::vector<uint8_t>& result) {
  const int32_t channels = out_channels;
  const int32_t m = delay_lines.size();
  const int32_t scale = quantiser_scale(params.bits);
  const int32_t size = static_cast<int32_t>(params.bits / 8);
  uint8_t* out = result.data();
  int32_t pos = delay_lines.pos;
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t o = 0; o < channels; ++o) {
      const frame80_t& f = delay_lines.ring[o / 2][pos];
      const float80_t x = (o & 1) ? f.r : f.l;
      if (direct) {
        std::memcpy(out + (size_t(k) * channels + o) * 12, &x.v, 10);
        continue;
      }
      if (scale == 0) continue;
      const int32_t i = quantise_sample(static_cast<double>(x), scale, clip_gain, quant_error[o]);
      const uint32_t u = static_cast<uint32_t>(i);
      uint8_t* p = out + (size_t(k) * channels + o) * size;
      // Low byte first: at 24 bits, -2 is written as FE FF FF.
      for (int32_t b = 0; b < size; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
    }
    if (++pos == m) pos = 0;
  }
}

namespace {

// n frames of `bytes` each from `from` to every `stride` bytes of `to`; a size known here copies without a
// call per frame.
template <size_t bytes>
void copy_frames(uint8_t* to, size_t stride, const uint8_t* from, int32_t n) {
  for (int32_t k = 0; k < n; ++k, to += stride, from += bytes) std::memcpy(to, from, bytes);
}

// The fixed sizes are those of stereo pairs at 16, 24 and 32 bits; other sizes, such as the 24
// bytes of a direct pair, take the general loop.
void copy_frames(uint8_t* to, size_t stride, const uint8_t* from, size_t bytes, int32_t n) {
  switch (bytes) {
    case 4: return copy_frames<4>(to, stride, from, n);
    case 6: return copy_frames<6>(to, stride, from, n);
    case 8: return copy_frames<8>(to, stride, from, n);
    default:
      for (int32_t k = 0; k < n; ++k, to += stride, from += bytes) std::memcpy(to, from, bytes);
  }
}

}  // namespace

// Pair q starts 2 * q samples into the frame and recurs once per frame: with six channels of 24
// bits, pair 1 starts at byte 6 and repeats every 18 bytes.
void ch_div_inner_t::interleave_output(int32_t n, bool direct, std::vector<uint8_t>& result) {
  const int32_t channels = out_channels;
  const size_t size = direct ? 12 : params.bits / 8;
  if (!direct && quantiser_scale(params.bits) == 0) return;
  uint8_t* out = result.data();
  for (int32_t q = 0; 2 * q < channels; ++q) {
    // A last pair with one channel has one sample per frame, the same stride emit_pair packed it
    // with.
    const size_t bytes = size * static_cast<size_t>(std::min(channels - 2 * q, 2));
    copy_frames(out + 2 * q * size, channels * size, pair_block.pair_out[q].data(), bytes, n);
  }
}

// Peak hold: a level only rises until levels_reset is set. It reads the rings after the output is
// written, and looks at one frame in 16, so 480 frames cost 30 looks.
void ch_div_inner_t::meter(int32_t old_pos, int32_t n) {
  if (levels_reset) {
    for (volatile double& l : levels) l = 0;
    levels_reset = false;
  }
  const int32_t m = delay_lines.size();
  for (int32_t k = 0; k < n; k += 16) {
    const int32_t p = (old_pos + k) % m;
    for (int32_t q = 0; q < 4; ++q) {
      const frame80_t& f = delay_lines.ring[q][p];
      const double l = std::fabs(static_cast<double>(f.l)), r = std::fabs(static_cast<double>(f.r));
      if (l > levels[2 * q]) levels[2 * q] = l;
      if (r > levels[2 * q + 1]) levels[2 * q + 1] = r;
    }
  }
}

}  // namespace g_t
