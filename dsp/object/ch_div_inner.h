// The whole crossover as one object: converts each block to the internal format, splits it into ways,
// mixes the ways through the matrix into up to four output pairs with delays, correction bands and the
// overshoot step, and quantises. Driven by one caller thread; set_params and get_info may come from
// another. Worker threads run only between the fork and join of a process call.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/fir/aligned_buffer.h"
#include "dsp/object/band_workers.h"
#include "dsp/threads/core_pool.h"
#include "dsp/object/delay_rings.h"
#include "dsp/iir/float80.h"
#include "dsp/threads/job_threads.h"
#include "dsp/iir/lanes.h"
#include "dsp/object/transform.h"
#include "dsp/object/wave_format.h"
#include "dsp/iir/xover_stage.h"

namespace g_t {

// The FIR crossover's own state (ways, history, convolution buffers); see ch_div_fir.cpp.
struct fir_state_t;
struct fir_state_deleter_t {
  void operator()(fir_state_t* f) const;
};

class alignas(16) ch_div_inner_t {
 public:
  // `converter` makes the converter from the declared input format to the internal format (the system
  // resampler by default); `pool_workers` > 0 replaces the core pool's one worker per logical processor.
  explicit ch_div_inner_t(converter_factory_t converter = make_transform, int32_t pool_workers = 0);
  virtual ~ch_div_inner_t();
  ch_div_inner_t(const ch_div_inner_t&) = delete;
  ch_div_inner_t& operator=(const ch_div_inner_t&) = delete;

  // Offers a profile, its values brought into range first. False when it needs another output format:
  // the caller then builds a new object (the first call copies the profile whatever it returns).
  bool set_params(const ch_div_params_t& profile);
  // Derives out_format, out_channels and internal_format from the profile.
  void update_formats();
  // One block: `format` describes `data` (null keeps the last one). Integer PCM in out_format, or with
  // `direct` 12-byte extended samples, out_channels per frame; as many frames as the converter produced.
  std::vector<uint8_t> process(const WAVEFORMATEX* format, const void* data, uint32_t bytes, bool direct);
  // The same into `result`, whose capacity is reused from block to block.
  void process(const WAVEFORMATEX* format, const void* data, uint32_t bytes, bool direct,
               std::vector<uint8_t>& result);
  // Status text for the profile editor and the player; resets dropped_frames.
  std::wstring get_info();

  // For hosts that declare the input format ahead of the blocks (a graph filter's type check): swaps
  // the input format under the DSP lock, as a format given to process would, and rebuilds the converter
  // at once when the internal format is known.
  void set_in_format(const WAVEFORMATEX* format);
  // A copy of the input format last declared or seen with a block (empty before the first), under the
  // DSP lock.
  wave_format_t in_format_copy();
  // Output frames per eight input frames, rounded up (8 while either format is unknown).
  int32_t rate_factor();
  // The delay the DSP adds to its output, in frames of the internal format: the longest output delay
  // plus, on the FIR path, the crossover's latency. Designs the filters first where the next block
  // would, so that the value is the one that block gets; 0 before update_formats.
  int32_t latency_frames();
  // latency_frames in 100 ns units at the internal rate.
  int64_t latency();

  // Read by the caller after update_formats.
  wave_format_t out_format;
  wave_format_t internal_format;
  int32_t out_channels = 2;
  // Written by the caller: blocks it discarded since the last get_info.
  volatile int32_t dropped_frames = 0;
  // Peak of each output channel since the last reset; the caller copies them, then sets levels_reset.
  volatile double levels[8] = {};
  volatile bool levels_reset = false;
  // The pre-volume the player gives a crossover of its own graph (gain, 1.0 = unchanged); kept here for
  // the player to read back.
  volatile double pre_gain = 1.0;

  // The profile as taken (after range checks); read by tests and the worker jobs.
  const ch_div_params_t& current_params() const { return params; }
  const int32_t* current_delays() const { return delays; }
  core_pool_t& pool() { return core_pool; }
  band_workers_t& bands() { return band_workers; }
  double current_clip_gain() const { return clip_gain; }

 private:
  // 1 / 2147483647 to 12 digits: full scale maps to about +-1.
  static constexpr double sample_unit = 4.65661287524e-10;

  // The block the crossover splits into its ways, on the pair threads: the first stage of the fork whose
  // second stage mixes the ways into the pairs, so that a block costs one fork.
  struct xover_block_t {
    int32_t frames = 0;
    const int32_t* samples = nullptr;
  };

  void design();
  void design_crossover();
  // The crossover's job for way w: way w's block from the input samples, filtered by the way's sections.
  void apply_crossover(int32_t way);
  // The job of the band thread of pair q before and after its bands (ch_div_pairs.cpp): the pair's ring
  // for the block (cleared, then mixed from the ways), and the pair's output channels of the block.
  void fill_pair(int32_t q);
  void emit_pair(int32_t q);
  // Calls add(ring, start, ring size, way, source side, output side, way gain, matrix entry) for every
  // route of a way below the number of ways into output pair q that the matrix and the way gain leave open.
  template <class add_t>
  void for_each_route(int32_t q, add_t add);
  // The output one frame after another, quantised on this thread.
  void write_output(int32_t n, bool direct, std::vector<uint8_t>& result);
  // The pairs' output samples of the block into the result.
  void interleave_output(int32_t n, bool direct, std::vector<uint8_t>& result);
  void meter(int32_t old_pos, int32_t n);

  // FIR crossover seam (ch_div_fir.cpp): built with the object, designed by design_crossover, run by
  // process in place of the IIR ways; its way outputs are mixed by the band threads, then consumed.
  void construct_fir();
  void design_fir_crossover();
  void run_fir_crossover(const int32_t* frames, int32_t n);
  void consume_fir(int32_t n);
  // Frames between a block's input and the FIR ways' output of it (after design_fir_crossover).
  int32_t fir_latency() const;

  xover_stage_t xover_stages[4][4];  // per way: high-pass 1, low-pass 1, high-pass 2, low-pass 2
  std::vector<frame80_t> way_buffers[4];
  aligned_buffer_t<d2_t> way_blocks64[4];  // a way's block as doubles while its 64-bit sections run
  bool way_in_doubles[4] = {};             // the way's block is in way_blocks64, not in way_buffers
  xover_block_t xover_block;
  wave_format_t in_format;
  std::unique_ptr<pcm_converter_t> resampler;
  bool converter_ok = false;
  converter_factory_t make_converter;
  core_pool_t core_pool;
  std::unique_ptr<fir_state_t, fir_state_deleter_t> fir;
  double clip_gain = 1.0;
  bool params_taken = false;
  delay_rings_t delay_lines;
  double way_gain_check[4] = {1.0, 1.0, 1.0, 1.0};
  float80_t way_gain[4];
  float80_t master_gain = float80_t(1);
  float80_t mix_matrix[8][8];
  float80_t balance[2] = {float80_t(1), float80_t(1)};
  ch_div_params_t params;
  bool xover_ready = false;
  bool design_ready = false;
  int32_t delays[4] = {};
  bool used_pairs[4] = {};
  band_workers_t band_workers;
  double quant_error[8] = {};
  // The block the band threads work on: its frames, its result, and where the mix takes the ways from.
  struct pair_block_t {
    int32_t n = 0;
    bool direct = false;
    enum { no_mix, iir_mix, fir_mix } mix = no_mix;
    // The FIR way outputs as stereo doubles: way w's frame k at fir_out[w][2k], [2k + 1].
    const double* fir_out[4] = {};
    // Each pair quantises with the block's clip gain; a pair that would lower it sets `clipped`, and the
    // block's output is then written again one frame after another.
    bool clipped[4] = {};
    double error[8] = {};  // quant_error after the block, per channel
    // Each pair's output samples of the block, frame by frame, apart from the other pairs' so that the band
    // threads never write to the same memory; interleaved into the result after the join.
    std::vector<uint8_t> pair_out[4];
  } pair_block;
  std::vector<uint8_t> converted;  // the converter's output of the current block
  CRITICAL_SECTION lock;
};

}  // namespace g_t
