// FIR crossover of the DSP object (filter types "fir sinc" and "fir spline"): built with the object,
// designed between blocks, each way convolved by a core-pool task. Caller's thread under the DSP lock,
// except the tasks.
#include "dsp/object/ch_div_inner.h"
#include "dsp/fir/fir_crossover.h"

namespace g_t {

struct fir_state_t {
  explicit fir_state_t(const ch_div_params_t* params) : crossover(params) {}
  fir_crossover_t crossover;
};

void fir_state_deleter_t::operator()(fir_state_t* f) const { delete f; }

void ch_div_inner_t::construct_fir() {
  fir.reset(new fir_state_t(&params));
  // One task per way; each task's done event is the way's completion event of the fork.
  for (int32_t w = 0; w < 4; ++w) core_pool.add_task([this, w] { fir->crossover.convolve(w); });
}

void ch_div_inner_t::design_fir_crossover() {
  fir->crossover.design(
      static_cast<double>(static_cast<uint32_t>(as_format(internal_format)->nSamplesPerSec)));
}

int32_t ch_div_inner_t::fir_latency() const { return fir->crossover.fill; }

void ch_div_inner_t::run_fir_crossover(const int32_t* frames, int32_t n) {
  fir_crossover_t& x = fir->crossover;
  const int32_t ways = x.way_count();
  // The way count cannot change for a running object, so the task list only ever shrinks.
  core_pool.keep_tasks(ways);
  x.begin_block(frames, n);
  core_pool.run();
  x.finish_block(n);
  for (int32_t w = 0; w < ways; ++w) pair_block.fir_out[w] = &x.way_output(w)->l;
}

void ch_div_inner_t::consume_fir(int32_t n) { fir->crossover.consume(n); }

}  // namespace g_t
