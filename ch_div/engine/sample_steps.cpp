// The audio engine's per-sample steps. Output thread only.
#include "ch_div/engine/sample_steps.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/object/quantiser.h"

namespace g_t {

namespace {

bool is_whole_container(uint32_t bits) { return bits == 16 || bits == 24 || bits == 32; }
// Layouts the integer steps can read and write.
bool usable(sample_layout_t l) { return is_whole_container(l.container_bits) && l.valid_bits <= l.container_bits; }

void store_bytes(uint8_t* p, uint32_t u, uint32_t container_bits) {
  for (uint32_t b = 0; b < container_bits / 8; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
}

}  // namespace

// An extensible tag alone isn't enough: if cbSize is too small for the extension, the valid bits
// field isn't read and the format counts as plain.
sample_layout_t layout_of(const WAVEFORMATEX* f) {
  sample_layout_t l{f->wBitsPerSample, f->wBitsPerSample};
  if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
    const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
    l.valid_bits = x->Samples.wValidBitsPerSample;
  }
  return l;
}

uint32_t valid_mask(sample_layout_t l) {
  const uint32_t c = l.container_bits;
  // Shifting a 32-bit value by 32 is undefined, so a full container takes its mask as a constant.
  // With C = 32 and V = 24 the next step clears the low 8 bits, leaving 0xFFFFFF00.
  uint32_t mask = c >= 32 ? 0xFFFFFFFFu : (1u << c) - 1;
  if (l.valid_bits < c) mask &= ~((1u << (c - l.valid_bits)) - 1);
  return mask;
}

int64_t full_scale(uint32_t container_bits) { return (int64_t(1) << (container_bits - 1)) - 1; }

// The container must be 16, 24 or 32 bits, which callers here check with usable(). The 24-bit
// bytes 00 00 80 assemble to 0x800000, move up to 0x80000000 and come back down as -8388608.
int32_t load_sample(const uint8_t* p, sample_layout_t l) {
  const uint32_t c = l.container_bits;
  uint32_t u = 0;
  for (uint32_t b = 0; b < c / 8; ++b) u |= uint32_t(p[b]) << (8 * b);
  u &= valid_mask(l);
  // Sign-extended from bit C - 1.
  return static_cast<int32_t>(u << (32 - c)) >> (32 - c);
}

void store_sample(uint8_t* p, int32_t value, sample_layout_t l) {
  store_bytes(p, static_cast<uint32_t>(value) & valid_mask(l), l.container_bits);
}

long double load_extended(const uint8_t* slot) {
  long double x = 0;
  std::memcpy(&x, slot, 10);
  return x;
}

// With pre = 1.5, x = 0.8 would reach 1.2, so the gain drops to 1.25. For x = 1.2 it drops to
// 0.833 and the floor lifts it back to 1.0. That floor also raises a `pre` that was below 1.0 to
// begin with. A zero sample fails both tests, so nothing divides by zero.
double clip_guard_gain(long double x, double pre) {
  const double d = static_cast<double>(x);
  double g = pre;
  if (g * d > 1.0) g = 1.0 / d;
  if (d * g < -1.0) g = -1.0 / d;
  if (g < 1.0) g = 1.0;
  return g;
}

// The strong exchange doesn't fail spuriously, so a lowered value is dropped only when the stored
// one no longer equals `seen`. Relaxed order is enough because no other data is published through
// this value.
void lower_pre_volume(std::atomic<double>& pre_volume, double seen, double lowered) {
  pre_volume.compare_exchange_strong(seen, lowered, std::memory_order_relaxed);
}

// With no carried error, a scaled sample of 2.5 becomes 2 under nearest_even and leaves an error
// of 0.5; under half_away it becomes 3 and leaves -0.5. The next sample of the channel adds that
// error before rounding, so each channel needs its own `error`, kept between calls.
void quantise(rounding_t rounding, uint8_t* dest, long double x, uint32_t valid_bits, long double& error,
              uint32_t container_bits) {
  const int32_t scale = quantiser_scale(valid_bits);
  if (scale == 0 || !usable({container_bits, valid_bits})) return;
  const double s = scale;
  const double d = static_cast<double>(x);
  double v = d * s + static_cast<double>(error);
  if (rounding == rounding_t::half_away) v += std::signbit(d) ? -0.5 : 0.5;
  v = std::clamp(v, -s, s);
  // The conversions round by the SSE rounding mode (to nearest, ties to even) or truncate.
  const int32_t q = rounding == rounding_t::nearest_even ? _mm_cvtsd_si32(_mm_set_sd(v)) : _mm_cvttsd_si32(_mm_set_sd(v));
  // The error of this sample alone: the previous error takes no part in it.
  error = x * static_cast<long double>(s) - static_cast<long double>(q);
  // Shifting left-aligns the valid bits, and the unsigned cast keeps this defined for negative
  // values: -1 with 24 valid bits in 32 is stored as 0xFFFFFF00.
  store_bytes(dest, static_cast<uint32_t>(q) << (container_bits - valid_bits), container_bits);
}

void convert_containers(const uint8_t* source, sample_layout_t from, uint8_t* dest, sample_layout_t to,
                        uint32_t channels, uint32_t frames) {
  if (!usable(from) || !usable(to)) return;
  const uint32_t in_bytes = from.container_bits / 8, out_bytes = to.container_bits / 8;
  for (uint32_t i = 0; i < frames * channels; ++i) {
    const int64_t s = load_sample(source + size_t(i) * in_bytes, from);
    // Widening multiplies because s may be negative: -1 from 16 to 24 bits becomes -256. Narrowing
    // drops the low bits without rounding, towards minus infinity.
    const int64_t moved = to.container_bits >= from.container_bits ? s * (int64_t(1) << (to.container_bits - from.container_bits))
                                                                    : s >> (from.container_bits - to.container_bits);
    store_sample(dest + size_t(i) * out_bytes, static_cast<int32_t>(moved), to);
  }
}

double integer_pre_volume_guard(const uint8_t* frames, uint32_t samples, sample_layout_t l, double pre) {
  if (!usable(l)) return pre;
  const int64_t m = full_scale(l.container_bits);
  const uint32_t bytes = l.container_bits / 8;
  for (uint32_t i = 0; i < samples; ++i) {
    const int32_t x = load_sample(frames + size_t(i) * bytes, l);
    const int64_t y = static_cast<int64_t>(static_cast<double>(x) * pre);
    // Each reduction applies to the samples after it, so the loudest one decides. In 16 bits,
    // 30000 at 1.5 gives 45000, and pre falls to 32767 / 30000, about 1.092.
    if (y > m) pre = static_cast<double>(m) / x;
    // The most negative sample lies one step beyond -M, so it lowers even a pre-volume of 1.0
    // slightly.
    if (y < -m) pre = -static_cast<double>(m) / x;
  }
  return pre;
}

void integer_gain(uint8_t* frames, uint32_t count, uint32_t channels, sample_layout_t l, double soft, double pre,
                  double* gain_error) {
  if (!usable(l)) return;
  const double m = static_cast<double>(full_scale(l.container_bits));
  const uint32_t bytes = l.container_bits / 8;
  uint8_t* p = frames;
  for (uint32_t k = 0; k < count; ++k) {
    for (uint32_t c = 0; c < channels; ++c, p += bytes) {
      // At a total gain of 0.5, two successive samples of 1001 give 500.5, rounded to 500 with 0.5
      // carried, then 501.0, which leaves nothing.
      const double v = static_cast<double>(load_sample(p, l)) * soft * pre + gain_error[c];
      // Rounding may carry a full-scale sample one step past M; it would wrap to the opposite extreme.
      const double q = std::clamp(std::nearbyint(v), -m - 1, m);
      gain_error[c] = v - q;
      store_sample(p, static_cast<int32_t>(q), l);
    }
  }
}

}  // namespace g_t
