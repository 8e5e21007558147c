// One IIR crossover section (first or second order) for a stereo pair, in 64-bit and 80-bit form. Designed
// on the processing thread between blocks; its kernels run on the way's crossover thread.
#pragma once
#include <cstdint>

#include "dsp/iir/float80.h"
#include "dsp/iir/lanes.h"

namespace g_t {

// Section types of a crossover side, as a profile stores them.
enum xover_section_type_t : uint32_t {
  xover_first_order = 0,       // "biquad 1st"
  xover_biquad = 1,            // "biquad 2nd", Q from the profile
  xover_biquad_q_half = 2,     // "biquad 2nd q=0.5"
  xover_biquad_q_sqrt1_2 = 3,  // "biquad 2nd q=1/√2"
  xover_lr2 = 4,               // "linkwitz-riley 2nd": two first-order sections, both in stage 1
  xover_lr4 = 5,               // "linkwitz-riley 4th": Q = 1/√2 biquad in stage 1 and stage 2
};

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2; a first-order section has b2 = a2 = 0.
struct xover_stage_t {
  bool is_80 = true;  // state held and section computed in 80-bit form

  // 64-bit coefficients, then the same as lane pairs for the two-lane kernels.
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  d2_t b0_2, b1_2, b2_2, a1_2, a2_2;
  // 64-bit state (left, right): previous two inputs and outputs.
  d2_t x1_64, x2_64, y1_64, y2_64;

  // 80-bit coefficients and state.
  float80_t b0_80, b1_80, b2_80, a1_80, a2_80;
  pair80_t x1_80, x2_80, y1_80, y2_80;

  // Carried rounding errors of the compensated kernels, then the sign masks of the two-lane ones.
  pair80_t c_80;
  d2_t c_64;
  d2_t sign_mask = sign_mask_pair();

  // A 100 Hz, Q 0.5 low-pass at 192000 Hz, so that a stage filters validly before its first design.
  xover_stage_t();

  // Designs write all three coefficient sets and leave the state and error terms alone, so a redesign
  // while audio runs continues from the current state.
  void design_lp2(float80_t f, float80_t q, double fs);
  void design_hp2(float80_t f, float80_t q, double fs);
  void design_lp1(float80_t f, double fs);
  void design_hp1(float80_t f, double fs);

  // Converts the state into the other form when the precision changes.
  void set_precision(bool to_80);
  // Sets state values whose exponent field is zero (zeros, subnormals) to +0 in both forms.
  void flush_tiny();

  // Filter n frames in place; n <= 0 does nothing.
  void run_biquad(frame80_t* frames, int32_t n);
  void run_biquad_comp(frame80_t* frames, int32_t n);
  void run_first(frame80_t* frames, int32_t n);
  void run_first_comp(frame80_t* frames, int32_t n);
  // Two equal first-order sections in cascade (state x1, m1, p1, q1 in the x1, y1, x2, y2 slots).
  void run_first_pair(frame80_t* frames, int32_t n);
  void run_first_pair_comp(frame80_t* frames, int32_t n);

  // Writes the coefficients in all three forms: extended, nearest double and double lane pairs.
  void set_coefficients(float80_t nb0, float80_t nb1, float80_t nb2, float80_t na1, float80_t na2);
};

// The 64-bit kernels of a way's sections in the order they run, to be run over the way's block held as
// doubles: the same results as each stage's kernel run over the block in turn, without rounding the frames
// to doubles between the stages (they already are doubles) and with neighbouring kernels overlapped.
// Every stage in it must be in 64-bit form.
struct xover_chain64_t {
  enum kernel_t : uint8_t { biquad, first, first_pair, biquad_comp, first_comp, first_pair_comp };
  static constexpr int32_t max_kernels = 4;

  // Appends the kernels a side of the given section type runs (none for other types).
  void add_section(uint32_t type, bool compensated, xover_stage_t& stage1, xover_stage_t& stage2);
  // Runs the kernels in order over n frames, in place; n <= 0 does nothing.
  void run(d2_t* frames, int32_t n);

  int32_t count = 0;
  kernel_t kernel[max_kernels] = {};
  xover_stage_t* stage[max_kernels] = {};
};

// Q = 1/√2 in extended precision, the Butterworth and Linkwitz-Riley 4th-order section's Q.
float80_t xover_q_sqrt1_2();

// Designs one side of a way by its section type: low-pass or high-pass at f (Q used by type 1 only)
// into stage 1 and, for the Linkwitz-Riley types, stage 2. Other types design nothing.
void design_xover_section(uint32_t type, bool high_pass, float80_t f, float80_t q, double fs,
                          xover_stage_t& stage1, xover_stage_t& stage2);
// Runs one side of a way by its section type, plain or compensated; other types leave the block alone.
void run_xover_section(uint32_t type, bool compensated, xover_stage_t& stage1, xover_stage_t& stage2,
                       frame80_t* frames, int32_t n);

}  // namespace g_t
