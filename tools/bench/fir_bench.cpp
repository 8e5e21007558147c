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
#include "dsp/core_pool.h"
#include "dsp/fir_crossover.h"
#include "tools/bench/bench_clock.h"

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

// The data chunk of a 48 kHz stereo 32-bit float WAV file: the file positioned at its start, its frames.
bool open_float_wav(FILE* f, uint32_t& frames) {
  char riff[12];
  if (fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return false;
  bool is_float_stereo = false;
  for (char head[8]; fread(head, 1, 8, f) == 8;) {
    uint32_t size;
    std::memcpy(&size, head + 4, 4);
    if (!std::memcmp(head, "data", 4)) {
      frames = size / 8;
      return is_float_stereo;
    }
    std::vector<uint8_t> body(size + (size & 1));
    if (fread(body.data(), 1, body.size(), f) != body.size()) return false;
    if (!std::memcmp(head, "fmt ", 4) && size >= 16) {
      uint16_t tag, channels, bits;
      uint32_t rate;
      std::memcpy(&tag, body.data(), 2);
      std::memcpy(&channels, body.data() + 2, 2);
      std::memcpy(&rate, body.data() + 4, 4);
      std::memcpy(&bits, body.data() + 14, 2);
      if (tag == 0xFFFE && size >= 26) std::memcpy(&tag, body.data() + 24, 2);
      is_float_stereo = tag == 3 && channels == 2 && bits == 32 && rate == 48000;
    }
  }
  return false;
}

void write_wav24_header(FILE* f, uint32_t frames) {
  const uint32_t bytes = frames * 6;
  const uint32_t head[] = {0x46464952u, 36 + bytes, 0x45564157u, 0x20746d66u, 16,   0x00020001u,
                           48000,       48000 * 6,  0x00180006u, 0x61746164u, bytes};
  fwrite(head, 4, sizeof head / 4, f);
}

int file_to_file(const wchar_t* in_path, const std::wstring& out_dir) {
  FILE* in = _wfopen(in_path, L"rb");
  uint32_t frames = 0;
  if (!in || !open_float_wav(in, frames)) {
    std::fprintf(stderr, "fir_bench: %ls is not a 48 kHz stereo 32-bit float WAV file\n", in_path);
    return 1;
  }
  FILE* out[ways] = {};
  for (int32_t w = 0; w < ways; ++w) {
    const std::wstring path = out_dir + L"\\fir_band" + std::to_wstring(w + 1) + L".wav";
    out[w] = _wfopen(path.c_str(), L"wb");
    if (!out[w]) {
      std::fprintf(stderr, "fir_bench: cannot write %ls\n", path.c_str());
      return 1;
    }
    write_wav24_header(out[w], frames);
  }
  std::vector<float> samples;
  uint32_t left = frames;
  const source_t source = [&](int32_t* to, int32_t n) {
    n = static_cast<int32_t>(std::min<uint32_t>(left, static_cast<uint32_t>(n)));
    samples.resize(2 * static_cast<size_t>(n));
    n = static_cast<int32_t>(fread(samples.data(), 8, n, in));
    left = n > 0 ? left - n : 0;
    for (int32_t i = 0; i < 2 * n; ++i)
      to[i] = _mm_cvtsd_si32(_mm_set_sd(std::clamp(double(samples[i]), -1.0, 1.0) * 2147483647.0));
    return n;
  };
  bool ok = true;
  const sink_t sink = [&](const uint8_t* const* bands, int32_t n) {
    for (int32_t w = 0; w < ways; ++w) ok &= fwrite(bands[w], 6, n, out[w]) == static_cast<size_t>(n);
  };
  const double seconds = run(source, 0, 4096, sink);
  fclose(in);
  for (FILE* f : out) ok &= fclose(f) == 0;
  if (!ok) {
    std::fprintf(stderr, "fir_bench: writing the bands failed\n");
    return 1;
  }
  std::printf("fir_bench: %.1f s of audio in %.3f s, real-time factor %.1f\n", frames / fs, seconds,
              frames / fs / seconds);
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
