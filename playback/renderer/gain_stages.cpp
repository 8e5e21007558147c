// The renderer's sample stages; the render thread (80-bit values under the x87 control word it loads).
#include "playback/renderer/gain_stages.h"

#include <mmreg.h>

#include <cmath>
#include <cstring>

#include "dsp/object/wave_format.h"

namespace g_t {

namespace {

// A signed integer sample of `bytes` (2, 3 or 4), its container's bits all kept.
int32_t read_int(const uint8_t* p, uint32_t bytes) {
  uint32_t u = 0;
  for (uint32_t b = 0; b < bytes; ++b) u |= uint32_t(p[b]) << (8 * b);
  // Three bytes FF FF FF make 0x00FFFFFF, become 0xFFFFFF00 here, and the arithmetic shift back by
  // 8 gives -1.
  u <<= 8 * (4 - bytes);  // sign-extend through the top
  return static_cast<int32_t>(u) >> (8 * (4 - bytes));
}

// Stores the low bytes, lowest first, and drops the rest, so v must already fit the container: -1
// in 3 bytes is FF FF FF.
void write_int(uint8_t* p, uint32_t bytes, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (uint32_t b = 0; b < bytes; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
}

// Computed in 64 bits because 1 << 31 does not fit a signed 32-bit integer; 16 bits give 32767.
int64_t full_scale(uint32_t bits) { return (int64_t(1) << (bits - 1)) - 1; }

}  // namespace

sample_layout_t layout_of(const WAVEFORMATEX* f) {
  sample_layout_t l;
  // A null format returns the default layout, which is not usable, so limit_gain and apply_gain
  // leave the buffer alone.
  if (!f) return l;
  l.channels = f->nChannels;
  l.container_bits = f->wBitsPerSample;
  l.valid_bits = f->wBitsPerSample;
  l.block = f->nBlockAlign;
  l.rate = f->nSamplesPerSec;
  l.is_float = is_float_format(f);
  // The valid bits lie in the extension, which may be read only when cbSize says its 22 bytes
  // follow. A zero there keeps the container's width.
  if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= 22) {
    const WORD valid = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->Samples.wValidBitsPerSample;
    if (valid) l.valid_bits = valid;
  }
  const bool integer = !l.is_float && (f->wFormatTag == WAVE_FORMAT_PCM || f->wFormatTag == WAVE_FORMAT_EXTENSIBLE) &&
                       (l.container_bits == 16 || l.container_bits == 24 || l.container_bits == 32) &&
                       l.valid_bits >= 8 && l.valid_bits <= l.container_bits;
  const bool floats = l.is_float && l.container_bits == 32 && l.valid_bits == 32;
  // The limit of 16 channels matches the 16 carried errors of apply_gain. The block test shuts out
  // padded frames: 2 channels of 24 bits must give 6 bytes.
  l.usable = (integer || floats) && l.channels >= 1 && l.channels <= 16 && l.rate > 0 &&
             l.block == l.channels * l.container_bits / 8;
  return l;
}

void quantize_sample(float80_t v, uint32_t bits, uint32_t container_bits, float80_t& error, uint8_t* out) {
  const long double k = static_cast<long double>(full_scale(bits));
  // At 16 bits v = 0.5 wants 16383.5, writes 16384 and carries -0.5; the next 0.5 wants exactly
  // 16383 and carries 0.
  long double x = v.v * k + error.v;
  bool clamped = false;
  if (x > k) x = k, clamped = true;
  if (x < -k) x = -k, clamped = true;
  const long long s = std::llrint(x);  // to nearest under the x87 control word
  // Carrying the excess of a clamped value would push the overload into the samples that follow.
  error = clamped ? float80_t(0) : float80_t::raw(x - static_cast<long double>(s));
  const int32_t shift = static_cast<int32_t>(container_bits) - static_cast<int32_t>(bits);
  write_int(out, container_bits / 8, static_cast<int32_t>(s) * (int32_t(1) << (shift > 0 ? shift : 0)));
}

void store_dsp_sample(float80_t v, const sample_layout_t& layout, float80_t& error, uint8_t* out) {
  if (layout.is_float) {
    const float f = static_cast<float>(v.v);
    std::memcpy(out, &f, 4);
    return;
  }
  quantize_sample(v, layout.valid_bits, layout.container_bits, error, out);
}

float80_t dsp_gain(float80_t v, double& pre_gain, double soft_gain) {
  if (pre_gain > 1.0) {
    const long double y = v.v * pre_gain;
    long double g = pre_gain;
    // With a boost of 4 and v = 0.5, y is 2 and the gain falls to 2. For v = 1.25 the quotient is
    // 0.8, which the floor below raises to 1.0, so the sample itself stays over full scale.
    if (y > 1.0L) g = 1.0L / v.v;
    if (y < -1.0L) g = -1.0L / v.v;
    if (g < 1.0L) g = 1.0L;
    pre_gain = static_cast<double>(g);
  }
  return float80_t::raw(v.v * pre_gain * soft_gain);
}

void limit_gain(const uint8_t* frames, uint32_t count, const sample_layout_t& l, double& pre_gain) {
  if (!l.usable) return;
  const uint32_t size = l.container_bits / 8, samples = count * l.channels;
  if (l.is_float) {
    for (uint32_t i = 0; i < samples; ++i) {
      float v;
      std::memcpy(&v, frames + size_t(i) * 4, 4);
      const double y = v * pre_gain;
      // Unlike dsp_gain there is no floor at 1.0: v = 2 with a gain of 1.5 lowers it to 0.5.
      if (y > 1.0) pre_gain = 1.0 / v;
      if (y < -1.0) pre_gain = -1.0 / v;
    }
    return;
  }
  const double m = static_cast<double>(full_scale(l.container_bits));
  const uint32_t pad = l.container_bits - l.valid_bits;
  for (uint32_t i = 0; i < samples; ++i) {
    // The padding bits below the valid ones do not count.
    const int64_t v = int64_t(read_int(frames + size_t(i) * size, size) >> pad) << pad;
    if (v == 0) continue;
    // At 16 bits 20000 x 2 = 40000 passes 32767, so the gain falls to 1.63835. Truncation ignores
    // an excess of less than one step, which apply_gain clamps.
    const double y = std::trunc(double(v) * pre_gain);
    if (y > m) pre_gain = m / double(v);
    if (y < -m) pre_gain = -m / double(v);
  }
}

void apply_gain(uint8_t* frames, uint32_t count, const sample_layout_t& l, double gain, double (&errors)[16]) {
  if (!l.usable) return;
  const uint32_t size = l.container_bits / 8;
  if (l.is_float) {
    for (uint32_t i = 0; i < count * l.channels; ++i) {
      float v;
      std::memcpy(&v, frames + size_t(i) * 4, 4);
      v = static_cast<float>(v * gain);
      std::memcpy(frames + size_t(i) * 4, &v, 4);
    }
    return;
  }
  const uint32_t pad = l.container_bits - l.valid_bits;
  const double top = double(int64_t(1) << (l.valid_bits - 1));
  for (uint32_t k = 0; k < count; ++k) {
    for (uint32_t c = 0; c < l.channels; ++c) {
      uint8_t* p = frames + (size_t(k) * l.channels + c) * size;
      // The padding is shifted out first, so that rounding and the carried error work in steps of
      // the lowest valid bit.
      const double x = double(read_int(p, size) >> pad);
      // With a gain of 0.5 a sample of 3 wants 1.5, writes 2 and carries -0.5; a second 3 then
      // wants 1 and is written exactly.
      double wanted = x * gain + errors[c];
      bool clamped = false;
      if (wanted > top - 1) wanted = top - 1, clamped = true;
      if (wanted < -top) wanted = -top, clamped = true;
      const double written = std::nearbyint(wanted);
      errors[c] = clamped ? 0.0 : wanted - written;
      write_int(p, size, static_cast<int32_t>(static_cast<int64_t>(written) * (int64_t(1) << pad)));
    }
  }
}

void move_samples(const uint8_t* in, const sample_layout_t& from, uint8_t* out, const sample_layout_t& to,
                  uint32_t count) {
  const uint32_t in_size = from.container_bits / 8, out_size = to.container_bits / 8;
  for (uint32_t i = 0; i < count * to.channels; ++i) {
    // Left-aligned in 32 bits, then cut to the target's valid bits at the top of its container.
    const uint32_t aligned = static_cast<uint32_t>(read_int(in + size_t(i) * in_size, in_size)) << (32 - from.container_bits);
    // The arithmetic shift keeps the sign and cuts without rounding: 0x12345600 to 16 valid bits
    // gives 0x1234.
    const int32_t value = static_cast<int32_t>(aligned) >> (32 - to.valid_bits);
    write_int(out + size_t(i) * out_size, out_size,
              static_cast<int32_t>(static_cast<uint32_t>(value) << (to.container_bits - to.valid_bits)));
  }
}

}  // namespace g_t
