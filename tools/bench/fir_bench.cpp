// Benchmark: a 4-way linked FIR crossover (edges 100 Hz, 800 Hz, 5 kHz) over 48 kHz stereo on the core
// pool, each way converted to 24-bit stereo. Without arguments: 60 s of noise in memory, with one worker
// and with every worker, in blocks of 480 and 4096 frames. With "in.wav outdir": that 48 kHz stereo
// 32-bit float file streamed in blocks of 4096 frames to "fir_band1.wav" .. "fir_band4.wav" in outdir
// (latency removed, so frame t of every band belongs to input frame t). Prints the real-time factor.
// Main thread plus the pool's workers.
#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/threads/core_pool.h"
#include "dsp/fir/fir_crossover.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_wav.h"

namespace {

constexpr double fs = 48000.0;
constexpr int32_t ways = 4;
const double edges[ways - 1] = {100.0, 800.0, 5000.0};

ch_div_params_t crossover_profile() {
  ch_div_params_t p;
  p.filter_type = 0;  // fir sinc
  p.ways = ways;
  for (int32_t w = 0; w < ways; ++w) {
    p.hp_enable[w] = w > 0;
    p.lp_enable[w] = w < ways - 1;
    p.hp_xover_f64[w] = w > 0 ? edges[w - 1] : 0.0;
    p.lp_xover_f64[w] = w < ways - 1 ? edges[w] : 0.0;
  }
  for (uint32_t& l : p.link) l = 1;
  return p;
}

// Way outputs clamped to full scale and rounded to 24-bit little-endian stereo frames.
void to_pcm24(const g_t::fir_frame_t* o, int32_t n, uint8_t* d) {
  const __m128d full = _mm_set1_pd(8388607.0), top = _mm_set1_pd(1.0), bottom = _mm_set1_pd(-1.0);
  for (int32_t k = 0; k < n; ++k, d += 6) {
    const __m128d v = _mm_mul_pd(_mm_min_pd(_mm_max_pd(_mm_loadu_pd(&o[k].l), bottom), top), full);
    const int32_t l = _mm_cvtsd_si32(v), r = _mm_cvtsd_si32(_mm_unpackhi_pd(v, v));
    const uint8_t bytes[6] = {uint8_t(l), uint8_t(l >> 8), uint8_t(l >> 16),
                              uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16)};
    std::memcpy(d, bytes, 6);
  }
}

// Fills up to n stereo 32-bit frames; returns how many it gave (0 at the end).
using source_t = std::function<int32_t(int32_t* frames, int32_t n)>;
// Takes n frames of 24-bit stereo per way.
using sink_t = std::function<void(const uint8_t* const* bands, int32_t n)>;

// Runs the source through the crossover on a pool of `workers` (0: one per logical processor) in blocks
// of `block` frames, flushes the latency with silence and hands the bands, latency removed, to the sink.
// Returns the seconds spent.
double run(const source_t& source, int32_t workers, int32_t block, const sink_t& sink) {
  const ch_div_params_t p = crossover_profile();
  g_t::fir_crossover_t x(&p);
  g_t::core_pool_t pool(workers);
  for (int32_t w = 0; w < ways; ++w) pool.add_task([&x, w] { x.convolve(w); });
  x.design(fs);
  std::vector<int32_t> in(2 * static_cast<size_t>(block));
  std::vector<uint8_t> pcm[ways];
  const uint8_t* bands[ways];
  for (int32_t w = 0; w < ways; ++w) pcm[w].resize(6 * static_cast<size_t>(block)), bands[w] = pcm[w].data();
  int32_t skip = x.fill, flush = x.fill;
  const double t0 = now_seconds();
  for (;;) {
    int32_t n = source(in.data(), block);
    if (n == 0) {
      if (flush == 0) break;
      n = std::min(flush, block);
      std::fill(in.begin(), in.begin() + 2 * n, 0);
      flush -= n;
    }
    x.begin_block(in.data(), n);
    pool.run();
    x.finish_block(n);
    const int32_t from = std::min(skip, n);
    skip -= from;
    for (int32_t w = 0; w < ways; ++w) to_pcm24(x.way_output(w) + from, n - from, pcm[w].data());
    if (n > from) sink(bands, n - from);
    x.consume(n);
  }
  return now_seconds() - t0;
}

int file_to_file(const wchar_t* in_path, const std::wstring& out_dir) {
  bench::float_wav_reader_t in;
  bench::band_files_t out;
  if (!in.open(in_path, "fir_bench") || !out.open(out_dir, L"fir_band", in.frames(), "fir_bench")) return 1;
  const source_t source = [&](int32_t* to, int32_t n) { return in.read(to, n); };
  const sink_t sink = [&](const uint8_t* const* bands, int32_t n) {
    for (int32_t w = 0; w < ways; ++w) out.write(w, bands[w], n);
  };
  const double seconds = run(source, 0, 4096, sink);
  if (!out.close()) {
    std::fprintf(stderr, "fir_bench: writing the bands failed\n");
    return 1;
  }
  std::printf("fir_bench: %.1f s of audio in %.3f s, real-time factor %.1f\n", in.frames() / fs, seconds,
              in.frames() / fs / seconds);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3) return file_to_file(argv[1], argv[2]);
  const int32_t seconds = 60;
  std::vector<int32_t> noise(2 * seconds * static_cast<size_t>(fs));
  uint32_t s = 1;
  for (int32_t& v : noise) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<int32_t>(s) / 4;  // -12 dBFS peak
  }
  std::printf(
      "4-way linked FIR sinc crossover (100 Hz, 800 Hz, 5 kHz), %d s of 48 kHz stereo, 24-bit bands, core "
      "pool\n",
      seconds);
  for (int32_t block : {480, 4096}) {
    for (int32_t workers : {1, 0}) {
      size_t at = 0;
      const source_t source = [&](int32_t* to, int32_t n) {
        n = static_cast<int32_t>(std::min(noise.size() - at, 2 * static_cast<size_t>(n)) / 2);
        std::copy(noise.begin() + at, noise.begin() + at + 2 * n, to);
        at += 2 * static_cast<size_t>(n);
        return n;
      };
      const sink_t sink = [](const uint8_t* const*, int32_t) {};
      const double t = run(source, workers, block, sink);
      std::printf("blocks of %4d frames, %-11s  %7.3f s  real-time factor %7.1f\n", block,
                  workers ? "one worker" : "all workers", t, seconds / t);
    }
  }
  return 0;
}
