// Benchmark: a 4-way linked FIR crossover (edges 100 Hz, 800 Hz, 5 kHz) over 48 kHz stereo on the core
// pool, each way written as 24-bit stereo. Without arguments: 60 s of noise in memory, with one worker
// and with every worker. With "in.wav outdir": that 32-bit float stereo file in, "fir_band1.wav" ..
// "fir_band4.wav" out (latency removed, so frame t of every band belongs to input frame t). Prints the
// real-time factor of the processing. Main thread plus the pool's workers.
#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/core_pool.h"
#include "dsp/fir_crossover.h"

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

double now_seconds() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// 24-bit little-endian stereo bands, latency removed.
struct bands_t {
  std::vector<uint8_t> data[ways];
  int32_t skip = 0;    // output frames still to drop
  int32_t frames = 0;  // frames written

  void add(const g_t::fir_crossover_t& x, int32_t n) {
    const int32_t from = std::min(skip, n);
    skip -= from;
    for (int32_t w = 0; w < ways; ++w) {
      const g_t::fir_frame_t* o = x.way_output(w);
      uint8_t* d = data[w].data() + 6 * static_cast<size_t>(frames);
      const __m128d full = _mm_set1_pd(8388607.0), top = _mm_set1_pd(1.0), bottom = _mm_set1_pd(-1.0);
      for (int32_t k = from; k < n; ++k) {
        // Clamped to full scale, rounded to nearest.
        const __m128d v = _mm_mul_pd(_mm_min_pd(_mm_max_pd(_mm_loadu_pd(&o[k].l), bottom), top), full);
        const int32_t l = _mm_cvtsd_si32(v), r = _mm_cvtsd_si32(_mm_unpackhi_pd(v, v));
        const uint8_t bytes[6] = {uint8_t(l), uint8_t(l >> 8), uint8_t(l >> 16),
                                  uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16)};
        std::memcpy(d, bytes, 6);
        d += 6;
      }
    }
    frames += n - from;
  }
};

// Runs `input` (stereo 32-bit frames) through the crossover on a pool of `workers` (0: one per logical
// processor) in blocks of `block` frames, then flushes the latency with silence. Returns seconds.
double run(const std::vector<int32_t>& input, int32_t workers, int32_t block, bands_t& bands) {
  const ch_div_params_t p = crossover_profile();
  g_t::fir_crossover_t x(&p);
  g_t::core_pool_t pool(workers);
  for (int32_t w = 0; w < ways; ++w) pool.add_task([&x, w] { x.convolve(w); });
  x.design(fs);
  bands.skip = x.fill;
  const int32_t frames = static_cast<int32_t>(input.size() / 2);
  const int32_t total = frames + x.fill;
  std::vector<int32_t> silence(2 * static_cast<size_t>(block));
  // Written in place, so that the timed loop neither grows nor first touches the buffers.
  for (auto& d : bands.data) d.assign(6 * static_cast<size_t>(frames), 0);
  const double t0 = now_seconds();
  for (int32_t done = 0; done < total;) {
    const int32_t n = std::min(block, total - done);
    const int32_t real = std::clamp(frames - done, 0, n);
    const int32_t* samples = input.data() + 2 * static_cast<size_t>(done);
    if (real < n) {
      std::fill(silence.begin(), silence.end(), 0);
      std::copy(samples, samples + 2 * real, silence.begin());
      samples = silence.data();
    }
    x.begin_block(samples, n);
    pool.run();
    x.finish_block(n);
    bands.add(x, n);
    x.consume(n);
    done += n;
  }
  return now_seconds() - t0;
}

std::vector<int32_t> noise(int32_t frames) {
  std::vector<int32_t> v(2 * static_cast<size_t>(frames));
  uint32_t s = 1;
  for (int32_t& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<int32_t>(s) / 4;  // -12 dBFS peak
  }
  return v;
}

bool read_float_wav(const wchar_t* path, std::vector<int32_t>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + got);
  fclose(f);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
  bool is_float_stereo = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size;
    std::memcpy(&size, b.data() + at + 4, 4);
    const uint8_t* body = b.data() + at + 8;
    if (size > b.size() - at - 8) size = static_cast<uint32_t>(b.size() - at - 8);
    if (!std::memcmp(b.data() + at, "fmt ", 4) && size >= 16) {
      uint16_t tag, channels, bits;
      uint32_t rate;
      std::memcpy(&tag, body, 2);
      std::memcpy(&channels, body + 2, 2);
      std::memcpy(&rate, body + 4, 4);
      std::memcpy(&bits, body + 14, 2);
      if (tag == 0xFFFE && size >= 26) std::memcpy(&tag, body + 24, 2);
      is_float_stereo = tag == 3 && channels == 2 && bits == 32 && rate == 48000;
    } else if (!std::memcmp(b.data() + at, "data", 4)) {
      if (!is_float_stereo) return false;
      out.resize(size / 4 & ~size_t(1));
      for (size_t i = 0; i < out.size(); ++i) {
        float v;
        std::memcpy(&v, body + 4 * i, 4);
        out[i] = static_cast<int32_t>(std::nearbyint(std::clamp(double(v), -1.0, 1.0) * 2147483647.0));
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

bool write_wav24(const std::wstring& path, const std::vector<uint8_t>& data) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const uint32_t bytes = static_cast<uint32_t>(data.size());
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
  fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(48000);
  u32(48000 * 6);
  u16(6);
  u16(24);
  fwrite("data", 1, 4, f);
  u32(bytes);
  const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3) {
    std::vector<int32_t> input;
    if (!read_float_wav(argv[1], input)) {
      std::fprintf(stderr, "fir_bench: %ls is not a 48 kHz stereo 32-bit float WAV file\n", argv[1]);
      return 1;
    }
    bands_t bands;
    const double seconds = run(input, 0, 4096, bands);
    const double length = static_cast<double>(input.size() / 2) / fs;
    for (int32_t w = 0; w < ways; ++w) {
      const std::wstring path = std::wstring(argv[2]) + L"\\fir_band" + std::to_wstring(w + 1) + L".wav";
      if (!write_wav24(path, bands.data[w])) {
        std::fprintf(stderr, "fir_bench: cannot write %ls\n", path.c_str());
        return 1;
      }
    }
    std::printf("fir_bench: %.1f s of audio in %.3f s, real-time factor %.1f\n", length, seconds,
                length / seconds);
    return 0;
  }
  const int32_t seconds = 60;
  const std::vector<int32_t> input = noise(seconds * static_cast<int32_t>(fs));
  std::printf(
      "4-way linked FIR sinc crossover (100 Hz, 800 Hz, 5 kHz), %d s of 48 kHz stereo, 24-bit bands, core "
      "pool\n",
      seconds);
  for (int32_t block : {480, 4096}) {
    for (int32_t workers : {1, 0}) {
      bands_t bands;
      const double t = run(input, workers, block, bands);
      std::printf("blocks of %4d frames, %-11s  %7.3f s  real-time factor %7.1f\n", block,
                  workers ? "one worker" : "all workers", t, seconds / t);
    }
  }
  return 0;
}
