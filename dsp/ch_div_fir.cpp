// FIR crossover of the DSP object (filter types "fir sinc" and "fir spline"): built with the object,
// designed between blocks, run on the core pool. Until the FIR ways exist, an FIR profile yields silence:
// nothing is mixed into the rings.
#include "dsp/ch_div_inner.h"

namespace g_t {

struct fir_state_t {};

void fir_state_deleter_t::operator()(fir_state_t* f) const { delete f; }

void ch_div_inner_t::construct_fir() { fir.reset(new fir_state_t); }

void ch_div_inner_t::design_fir_crossover() {}

void ch_div_inner_t::run_fir_crossover(const int32_t* frames, int32_t n) {}

}  // namespace g_t
