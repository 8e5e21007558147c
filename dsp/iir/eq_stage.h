// One correction band (second-order IIR section for a stereo pair) in 64-bit and 80-bit form. Designed on the
// processing thread while the band threads wait; its kernels run on the output pair's band thread.
#pragma once
#include <cstdint>

#include "dsp/iir/float80.h"
#include "dsp/iir/lanes.h"

namespace g_t {

// Band types as a profile stores them (`eq_type`).
enum eq_band_type_t : uint32_t {
  eq_none = 0,        // "none"
  eq_low_shelf = 1,   // "low shelf"
  eq_high_shelf = 2,  // "high shelf"
  eq_peaking = 3,     // "peeking"
  eq_band_pass = 4,   // "band pass"
  eq_notch = 5,       // "notch"
  eq_low_pass = 6,    // "low pass"
  eq_high_pass = 7,   // "hi pass"
};

// Slots c0..c5 read by the kernels as B0 = c0, B1 = c1, B2 = c2, A1 = c3, A2 = c4, G = c5.
// Forward designs write c0..c4 (b/a0, a/a0); inverse designs write c1..c4 and c5 = a0/b0.
// Delay slots d1..d4 hold x[n-1], x[n-2], y[n-1], y[n-2] in the forward form and y[n-1], y[n-2],
// x[n-1], x[n-2] in the inverse form.
struct eq_stage_t {
  static constexpr int slot_count = 6;

  double c64[slot_count] = {};
  float80_t c80[slot_count];
  d2_t c64x2[slot_count];
  d2_t d64[4];
  pair80_t d80[4];
  bool is_80 = true;  // delay slots held and band computed in 80-bit form

  // Carried rounding errors of the compensated kernels: set 0 for the forward form, sets 1 and 2 for the two
  // sums of the inverse form; the 64-bit ones each with the sign masks that take absolute values.
  struct err64_t {
    d2_t e;
    d2_t sign_mask = sign_mask_pair();
  };
  err64_t err64[3];
  pair80_t err80[3];

  // A flat band: a 0 dB low shelf at 70 Hz, Q = 1/√2 (computed in double), fs 192000 Hz.
  eq_stage_t();

  // Writes slot i in all three forms: the extended value, its nearest double and the double lane pair.
  void set_slot(int i, float80_t v);

  // Sets delay values whose exponent field is zero (zeros, subnormals) to +0 in both forms.
  void flush_tiny();
  // Converts the delay values into the other form when the precision changes; error terms stay as they are.
  void set_precision(bool to_80);

  // Designs (Audio EQ Cookbook, bilinear transform); they write only coefficient slots, so a redesign keeps
  // the band's history. The gain bands are designed for the negated gain and run in inverse form.
  void design_low_shelf(double fs, float80_t f0, float80_t q, float80_t gain_db);
  void design_high_shelf(double fs, float80_t f0, float80_t q, float80_t gain_db);
  void design_peaking(double fs, float80_t f0, float80_t bw, float80_t gain_db);
  void design_band_pass(double fs, float80_t f0, float80_t bw);
  void design_notch(double fs, float80_t f0, float80_t bw);
  void design_low_pass(double fs, float80_t f0, float80_t q);
  void design_high_pass(double fs, float80_t f0, float80_t q);

  // Kernels over `count` frames of a ring of `size` frames from frame `start`, wrapping, in place.
  // The plain ones flush the delay values first.
  void run_forward(frame80_t* ring, int32_t start, int32_t size, int32_t count);
  void run_forward_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count);
  void run_inverse(frame80_t* ring, int32_t start, int32_t size, int32_t count);
  void run_inverse_comp(frame80_t* ring, int32_t start, int32_t size, int32_t count);

 private:
  void store_forward(float80_t b0, float80_t b1, float80_t b2, float80_t a0, float80_t a1, float80_t a2);
  void store_inverse(float80_t b0, float80_t b1, float80_t b2, float80_t a0, float80_t a1, float80_t a2);
};

// The 64-bit kernels of a pair's bands in the order they run, to be run over the pair's block held as
// doubles: the same results as each band's kernel run over the ring in turn, without rounding the frames to
// doubles between the bands (they already are doubles) and with neighbouring kernels overlapped. Every
// band in it must be in 64-bit form.
struct eq_chain64_t {
  enum kernel_t : uint8_t { forward_plain, inverse_plain, forward_comp, inverse_comp };
  static constexpr int32_t max_kernels = 8;

  // Appends the kernel of a pair's band of the given type and compensation flag: none for type 0, the
  // forward form for a type above 3 (taken as a signed value), the inverse form for any other.
  void add_band(eq_stage_t& stage, uint32_t type, uint32_t comp);
  // Runs the kernels in order over n frames, in place; n <= 0 does nothing.
  void run(d2_t* frames, int32_t n);

  int32_t count = 0;
  kernel_t kernel[max_kernels] = {};
  eq_stage_t* stage[max_kernels] = {};
};

// Designs a band by its profile type from the profile's gain (negated here for the inverse-form gain
// bands); `p` is Q for types 1, 2, 6, 7 and the bandwidth in octaves for 3, 4, 5. Other types design nothing.
void design_eq_band(eq_stage_t& stage, uint32_t type, double fs, float80_t f0, float80_t p,
                    float80_t gain_db);

// Runs a band by its profile type and compensation flag: types 1 to 3 in inverse form, 4 to 7 in forward
// form. Other types, which get no design, run nothing.
void run_eq_band(eq_stage_t& stage, uint32_t type, uint32_t comp, frame80_t* ring, int32_t start,
                 int32_t size, int32_t count);

}  // namespace g_t
