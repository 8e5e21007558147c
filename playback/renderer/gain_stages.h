// The renderer's sample stages between a packet and the endpoint buffer: the layout of a format, the
// error-feedback quantiser and gain stage of the DSP's 80-bit frames, and the limiter and gain stage of
// integer and float samples. Pure functions on the caller's buffers; the render thread calls them.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstdint>

#include "dsp/iir/float80.h"

namespace g_t {

// How the samples of a format lie in memory. `usable` formats are the ones the stages work on: 1 to 16
// channels of 16-, 24- or 32-bit integers (valid bits at the top of the container) or 32-bit floats, each
// frame exactly channels x container bytes.
struct sample_layout_t {
  uint32_t channels = 0, container_bits = 0, valid_bits = 0, block = 0, rate = 0;
  bool is_float = false;
  bool usable = false;
};
sample_layout_t layout_of(const WAVEFORMATEX* f);

// One value of the DSP (full scale about +-1) to an integer of `bits` (16, 24 or 32) with first-order
// error feedback: the wanted value is v x full scale plus the carried error; the value written is the wanted
// one clamped and rounded to nearest, and the carried error becomes wanted minus written (0 after a clamp),
// so it never leaves half a step. Stored in `container_bits` (24 bits as 3 bytes, or shifted left by 8 in 4).
void quantize_sample(float80_t v, uint32_t bits, uint32_t container_bits, float80_t& error, uint8_t* out);

// The DSP path's store into any usable layout: a float container takes the value as it is.
void store_dsp_sample(float80_t v, const sample_layout_t& layout, float80_t& error, uint8_t* out);

// The gain stage of the DSP's 80-bit frames: a pre-gain boost (above 1.0) falls for good to the level that
// keeps v at full scale, but never below 1.0; a pre-gain of 1.0 or less is left alone. Returns
// v x pre_gain x soft_gain.
float80_t dsp_gain(float80_t v, double& pre_gain, double soft_gain);

// The limiter of the integer and float paths: reads every sample without changing it and lowers pre_gain
// (for good) so that no sample times pre_gain passes full scale.
void limit_gain(const uint8_t* frames, uint32_t count, const sample_layout_t& layout, double& pre_gain);
// Multiplies every sample by `gain`: integers with error feedback per channel (the carried error is the
// wanted value minus the value written, 0 after a clamp), floats as they are.
void apply_gain(uint8_t* frames, uint32_t count, const sample_layout_t& layout, double gain, double (&errors)[16]);

// Moves integer samples between two containers of the same channel count, keeping their valid bits.
void move_samples(const uint8_t* in, const sample_layout_t& from, uint8_t* out, const sample_layout_t& to,
                  uint32_t count);

}  // namespace g_t
