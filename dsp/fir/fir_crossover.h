// The FIR path of the crossover: the shared input history, the four ways and the block steps around
// their convolutions. Driven by the DSP object's caller thread under the DSP lock; each way's
// convolution runs on a core-pool thread between `begin_block` and `finish_block`.
#pragma once
#include <cstdint>
#include <memory>

#include "dsp/fir/fir_way.h"

struct ch_div_params_t;

namespace g_t {

struct fir_crossover_t {
  explicit fir_crossover_t(const ch_div_params_t* profile);

  // Prepares every way below the profile's number of ways for rate fs and sets the latency; the
  // history keeps its contents.
  void design(double fs);
  // Appends n stereo 32-bit frames (left, right interleaved) to the history and asks every way for n
  // output frames. Grows the buffers, so that the convolutions allocate nothing.
  void begin_block(const int32_t* samples, int32_t n);
  // Runs way w's convolution for the current block (the body of the way's pool task).
  void convolve(int32_t w) { ways[w]->convolve(); }
  // After every way has convolved: forms the derived ways and drops the block from the history.
  // Frame k of each way's output is then the block's frame k, delayed by `fill` frames.
  void finish_block(int32_t n);
  // After the outputs are mixed: drops the block's frames from every way's output.
  void consume(int32_t n);

  int32_t way_count() const;
  const fir_frame_t* way_output(int32_t w) const { return ways[w]->output.data(); }

  const ch_div_params_t* params;
  aligned_buffer_t<fir_frame_t> history;  // the input x fir_sample_scale
  int32_t fill = 0;                       // history frames before the newest block: the latency
  std::unique_ptr<fir_way_t> ways[4];
};

}  // namespace g_t
