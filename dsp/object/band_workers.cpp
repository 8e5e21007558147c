// Correction bands and overshoot step of one output pair, on that pair's band thread; the fork on the
// thread that drives the DSP object.
#include "dsp/object/band_workers.h"

#include "core/settings/ch_div_params.h"
#include "dsp/iir/chain64.h"

namespace g_t {

band_workers_t::band_workers_t(const ch_div_params_t* params, const bool* used_pairs)
    : params_(params), used_pairs_(used_pairs) {
  for (int32_t q = 0; q < pairs; ++q) divisor[q] = float80_t(1);
  threads_ = std::make_unique<job_threads_t>(pairs, &job, this);
}

void band_workers_t::job(void* self, int32_t q) {
  auto& b = *static_cast<band_workers_t*>(self);
  if (b.steps_) b.steps_->before(b.steps_->owner, q);
  if (q < b.pair_count_ && b.used_pairs_[q]) b.run_pair(q);
  if (b.steps_) b.steps_->after(b.steps_->owner, q);
}

void band_workers_t::run(frame80_t* const* rings, int32_t start, int32_t size, int32_t n, int32_t pair_count,
                         const pair_steps_t* steps, const job_threads_t::stage_t* first) {
  for (int32_t q = 0; q < pairs; ++q) {
    ring_[q] = rings[q];
    block64_[q].grow(n);
  }
  start_ = start;
  size_ = size;
  frames_ = n;
  pair_count_ = pair_count;
  steps_ = steps;
  if (first)
    threads_->run_staged(*first, steps ? pairs : pair_count);
  else
    threads_->run(steps ? pairs : pair_count);
}

bool band_workers_t::run_bands64(int32_t q) {
  eq_chain64_t chain;
  for (int32_t k = 0; k < bands; ++k) {
    if (stages[k][q].is_80) return false;
    chain.add_band(stages[k][q], params_->eq_ls[k].type[q], params_->eq_ls_opt[k][q]);
  }
  if (chain.count == 0) return true;
  frame80_t* ring = ring_[q];
  d2_t* x = block64_[q].data();
  const int32_t m = size_, n = frames_;
  // The block may wrap around the end of the ring.
  const int32_t p = start_ % m, first = n < m - p ? n : m - p;
  frames_to_d2(ring + p, x, first);
  frames_to_d2(ring, x + first, n - first);
  chain.run(x, n);
  d2_to_frames(x, ring + p, first);
  d2_to_frames(x + first, ring, n - first);
  return true;
}

void band_workers_t::run_pair(int32_t q) {
  frame80_t* ring = ring_[q];
  const int32_t m = size_, n = frames_;
  if (n <= 0 || m <= 0) return;
  if (!run_bands64(q)) {
    for (int32_t k = 0; k < bands; ++k) {
      const uint32_t t = params_->eq_ls[k].type[q];
      if (t == 0) continue;
      const uint32_t c = params_->eq_ls_opt[k][q];
      if (static_cast<int32_t>(t) > 3)
        c ? stages[k][q].run_forward_comp(ring, start_, m, n) : stages[k][q].run_forward(ring, start_, m, n);
      else
        c ? stages[k][q].run_inverse_comp(ring, start_, m, n) : stages[k][q].run_inverse(ring, start_, m, n);
    }
  }
  // Two-tap interpolation y[i] = prev + (x - prev) / D, prev being the unmodified input before it. With
  // D = 1 the formula can still round (prev + (x - prev) need not give x back), so the ring is left alone.
  const float80_t d = divisor[q];
  pair80_t& p = prev[q];
  int32_t pos = start_ % m;
  if (d == float80_t(1)) {
    p = ring[(start_ + n - 1) % m];
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    frame80_t& f = ring[pos];
    const float80_t xl = f.l, xr = f.r;
    f.l = p.l + (xl - p.l) / d;
    f.r = p.r + (xr - p.r) / d;
    p.l = xl;
    p.r = xr;
    if (++pos == m) pos = 0;
  }
}

}  // namespace g_t
