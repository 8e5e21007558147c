// The correction bands and the overshoot step of each output pair, run by one worker thread per pair; the
// fork and join come from the thread that drives the DSP object.
#pragma once
#include <cstdint>
#include <memory>

#include "dsp/fir/aligned_buffer.h"
#include "dsp/iir/eq_stage.h"
#include "dsp/iir/float80.h"
#include "dsp/threads/job_threads.h"
#include "dsp/iir/lanes.h"

struct ch_div_params_t;

namespace g_t {

class band_workers_t {
 public:
  static constexpr int32_t pairs = 4;
  static constexpr int32_t bands = 8;

  // Work the DSP object adds around a pair's bands, on the pair's thread: `before` fills the pair's ring
  // for the block, `after` takes the block out of it.
  struct pair_steps_t {
    void (*before)(void* owner, int32_t q);
    void (*after)(void* owner, int32_t q);
    void* owner;
  };

  band_workers_t(const ch_div_params_t* params, const bool* used_pairs);
  ~band_workers_t() = default;
  band_workers_t(const band_workers_t&) = delete;
  band_workers_t& operator=(const band_workers_t&) = delete;

  // Runs the bands and the overshoot step of pairs 0..pair_count-1 over `n` frames of each pair's ring from
  // `start` (ring size `size`), in place, and returns when all have finished. With `steps`, every one of the
  // four pairs runs its steps around that, bands or not. With `first`, that stage's jobs (the crossover of the
  // block's ways) run in the same fork before any pair's work, and a pair's work may run on any of the
  // threads or on the caller.
  void run(frame80_t* const* rings, int32_t start, int32_t size, int32_t n, int32_t pair_count,
           const pair_steps_t* steps = nullptr, const job_threads_t::stage_t* first = nullptr);

  // One pair's job: bands 0..7 in order, then the overshoot interpolation of both sides.
  void run_pair(int32_t q);

  float80_t divisor[pairs];       // overshoot divisor D per pair (1 leaves the signal alone)
  pair80_t prev[pairs];           // last unmodified input of each side
  eq_stage_t stages[bands][pairs];
  job_threads_t& threads() { return *threads_; }

 private:
  static void job(void* self, int32_t q);
  // The bands of pair q in 64-bit form over the block held as doubles; false when a band is in 80-bit form.
  bool run_bands64(int32_t q);

  const ch_div_params_t* params_;
  const bool* used_pairs_;
  frame80_t* ring_[pairs] = {};
  int32_t start_ = 0, size_ = 0, frames_ = 0, pair_count_ = 0;
  const pair_steps_t* steps_ = nullptr;
  aligned_buffer_t<d2_t> block64_[pairs];  // a pair's block as doubles, grown by the forking thread
  std::unique_ptr<job_threads_t> threads_;
};

}  // namespace g_t
