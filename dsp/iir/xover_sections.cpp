// The crossover section-type table: which design fills which stage and which kernels run a side.
// Designs on the processing thread between blocks, runs on the way's crossover thread.
#include "dsp/iir/xover_stage.h"

namespace g_t {

namespace {

void design_second(bool high_pass, float80_t f, float80_t q, double fs, xover_stage_t& stage) {
  if (high_pass)
    stage.design_hp2(f, q, fs);
  else
    stage.design_lp2(f, q, fs);
}

void design_first(bool high_pass, float80_t f, double fs, xover_stage_t& stage) {
  if (high_pass)
    stage.design_hp1(f, fs);
  else
    stage.design_lp1(f, fs);
}

}  // namespace

void design_xover_section(uint32_t type, bool high_pass, float80_t f, float80_t q, double fs,
                          xover_stage_t& stage1, xover_stage_t& stage2) {
  switch (type) {
    case xover_first_order: design_first(high_pass, f, fs, stage1); break;
    case xover_biquad: design_second(high_pass, f, q, fs, stage1); break;
    case xover_biquad_q_half: design_second(high_pass, f, float80_t(0.5), fs, stage1); break;
    case xover_biquad_q_sqrt1_2: design_second(high_pass, f, xover_q_sqrt1_2(), fs, stage1); break;
    case xover_lr2:
      // Only stage 1 runs (both sections); stage 2 gets the same design so that it holds a valid filter.
      design_first(high_pass, f, fs, stage1);
      design_first(high_pass, f, fs, stage2);
      break;
    case xover_lr4:
      design_second(high_pass, f, xover_q_sqrt1_2(), fs, stage1);
      design_second(high_pass, f, xover_q_sqrt1_2(), fs, stage2);
      break;
    default: break;
  }
}

void run_xover_section(uint32_t type, bool compensated, xover_stage_t& stage1, xover_stage_t& stage2,
                       frame80_t* frames, int32_t n) {
  switch (type) {
    case xover_first_order:
      compensated ? stage1.run_first_comp(frames, n) : stage1.run_first(frames, n);
      break;
    case xover_biquad:
    case xover_biquad_q_half:
    case xover_biquad_q_sqrt1_2:
      compensated ? stage1.run_biquad_comp(frames, n) : stage1.run_biquad(frames, n);
      break;
    case xover_lr2:
      compensated ? stage1.run_first_pair_comp(frames, n) : stage1.run_first_pair(frames, n);
      break;
    case xover_lr4:
      for (xover_stage_t* s : {&stage1, &stage2})
        compensated ? s->run_biquad_comp(frames, n) : s->run_biquad(frames, n);
      break;
    default: break;
  }
}

}  // namespace g_t
