// The audio engine's per-sample work between the DSP's output and the device buffer: the clip guard and
// gain of a direct output, the quantisers of the two render loops, and the container conversion,
// pre-volume guard and gain of integer outputs. Output thread only (tests call them from theirs); the
// extended-precision steps expect the thread's x87 unit set by set_x87_environment().
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <atomic>
#include <cstdint>

namespace g_t {

// Integer PCM samples: a container of C bits (16, 24 or 32; 24 bits take 3 bytes), little-endian, holding
// V valid bits left-aligned, the C - V bits below them zero.
struct sample_layout_t {
  uint32_t container_bits = 0;
  uint32_t valid_bits = 0;
};

// The layout of a format's samples: V = C for a plain format, the extensible format's valid bits otherwise.
sample_layout_t layout_of(const WAVEFORMATEX* format);
// The low C bits set, then the low C - V bits cleared.
uint32_t valid_mask(sample_layout_t layout);
// 2^(C-1) - 1: 32767, 8388607 or 2147483647.
int64_t full_scale(uint32_t container_bits);

// The sample's valid bits, sign-extended from C bits.
int32_t load_sample(const uint8_t* p, sample_layout_t layout);
// The low C bits of `value`, restricted to the valid mask.
void store_sample(uint8_t* p, int32_t value, sample_layout_t layout);

// A DSP sample: the 10 bytes of an x87 extended value in a 12-byte slot.
long double load_extended(const uint8_t* slot);
constexpr uint32_t extended_slot_bytes = 12;

// The clip guard of a direct output: the gain for sample x under pre-volume `pre`, lowered where `pre` would
// push x beyond full scale, but never below 1.0 (x beyond full scale at gain 1.0 is left to the quantiser).
double clip_guard_gain(long double x, double pre);
// Stores a pre-volume the output thread lowered, unless the UI thread set a new value since the thread read
// `seen`: that value wins.
void lower_pre_volume(std::atomic<double>& pre_volume, double seen, double lowered);

// How a quantiser rounds: the WASAPI loop to nearest (ties to even), the DirectSound loop half away from
// zero (0.5 with the sample's sign added, then truncated).
enum class rounding_t { nearest_even, half_away };

// Writes sample x (full scale +-1.0) into the container at `dest` with `valid_bits` of resolution and error
// feedback through the channel's `error`, which holds the last sample's rounding error only. Valid bits other
// than 16, 24 or 32 write nothing and keep the error.
void quantise(rounding_t rounding, uint8_t* dest, long double x, uint32_t valid_bits, long double& error,
              uint32_t container_bits);

// Moves `frames` frames of `channels` samples from one container layout to another, keeping the sign and the
// scale (a wider container multiplies, a narrower one shifts right).
void convert_containers(const uint8_t* source, sample_layout_t from, uint8_t* dest, sample_layout_t to,
                        uint32_t channels, uint32_t frames);
// The integer pre-volume guard over `samples` samples: the pre-volume lowered (with no floor) so that no
// sample times it passes full scale.
double integer_pre_volume_guard(const uint8_t* frames, uint32_t samples, sample_layout_t layout, double pre);
// Scales the frames in place by soft volume and pre-volume with error feedback per channel (`gain_error`
// holds one value per channel), keeping every result within the container's range.
void integer_gain(uint8_t* frames, uint32_t count, uint32_t channels, sample_layout_t layout, double soft, double pre,
                  double* gain_error);

}  // namespace g_t
