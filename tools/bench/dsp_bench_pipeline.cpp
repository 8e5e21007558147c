// Benchmark of the whole DSP object: 60 s of 48 kHz stereo through a 4-way Linkwitz-Riley 4th-order
// crossover with 8 correction bands per output pair and 24-bit output, in blocks of 10 ms and of 100 ms, with
// the worker threads confined to 1, 2 and all processors; prints the real-time factor. Run from dsp_bench.
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dsp/object/ch_div_inner.h"
#include "dsp/object/identity_converter.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_profile.h"

namespace {

constexpr uint32_t rate = 48000;
constexpr int seconds = 60;

// One second of noise at a quarter of full scale, stereo 32-bit, looped.
std::vector<int32_t> noise32() {
  std::vector<int32_t> v(2 * rate);
  uint32_t s = 1;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<int32_t>(s) / 4;
  }
  return v;
}

// Seconds of processing for `seconds` of audio; the converter input is 32-bit (identity) or 16-bit.
double run(bool resampler, int threads, int block, double& checksum) {
  g_t::ch_div_inner_t dsp(resampler ? g_t::converter_factory_t(g_t::make_transform)
                                    : g_t::converter_factory_t(g_t::make_identity_converter),
                          threads);
  dsp.set_params(four_way_bench_profile(rate));
  dsp.update_formats();
  const std::vector<int32_t> in = noise32();
  std::vector<int16_t> in16(in.size());
  for (size_t i = 0; i < in.size(); ++i) in16[i] = static_cast<int16_t>(in[i] >> 16);
  const g_t::wave_format_t f32 = g_t::make_internal_format(rate);
  const WAVEFORMATEX f16 = g_t::make_pcm_format(2, rate, 16);
  std::vector<uint8_t> out;
  checksum = 0;
  const double t0 = now_seconds();
  for (int64_t done = 0; done < int64_t(seconds) * rate; done += block) {
    const size_t pos = static_cast<size_t>(done % rate);
    if (resampler)
      dsp.process(&f16, in16.data() + 2 * pos, block * 4, false, out);
    else
      dsp.process(g_t::as_format(f32), in.data() + 2 * pos, block * 8, false, out);
    if (!out.empty()) checksum += out[out.size() / 2];
  }
  return now_seconds() - t0;
}

}  // namespace

void run_pipeline_bench() {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  DWORD_PTR process_mask = 0, system_mask = 0;
  ::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask);
  int all = 0;
  for (DWORD_PTR m = system_mask; m; m &= m - 1) ++all;
  std::printf(
      "\nWhole pipeline: 4-way Linkwitz-Riley 4th order (80bit), 8 correction bands per output pair, 8 outputs, "
      "24-bit, %d s of 48 kHz stereo\n",
      seconds);
  for (int block : {480, 4800}) {
    for (bool resampler : {false, true}) {
      for (int threads : {1, 2, all}) {
        // Every thread of the process, the workers included, runs on the first `threads` processors.
        DWORD_PTR mask = 0;
        for (int i = 0, n = 0; n < threads && i < 64; ++i)
          if (system_mask & (DWORD_PTR(1) << i)) mask |= DWORD_PTR(1) << i, ++n;
        ::SetProcessAffinityMask(::GetCurrentProcess(), mask);
        double checksum = 0;
        const double elapsed = run(resampler, threads, block, checksum);
        std::printf("blocks of %4d  %-17s %2d worker processor%s  %7.3f s  real-time factor %7.1f  (checksum %.0f)\n",
                    block, resampler ? "system resampler" : "identity input", threads, threads == 1 ? " " : "s",
                    elapsed, seconds / elapsed, checksum);
      }
    }
  }
  ::SetProcessAffinityMask(::GetCurrentProcess(), system_mask);
  ::CoUninitialize();
}
