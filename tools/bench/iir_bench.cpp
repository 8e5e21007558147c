// Benchmark: the IIR crossover file to file, on the work the native peer does: a 4-way Linkwitz-Riley
// 4th-order split at 100 Hz, 800 Hz and 5 kHz, 8 peaking bands (Q 1, +3 dB and -3 dB by turns) per output
// pair, 64-bit plain kernels, 24-bit output. "iir_bench in.wav outdir [processors]" streams the 48 kHz
// stereo 32-bit float file through the whole DSP object in blocks of 4096 frames into "iir_band1.wav" ..
// "iir_band4.wav" in outdir, with every thread of the process confined to the first `processors`
// processors (all when absent or 0), and prints the real-time factor. Main thread, a writer thread and the
// DSP workers.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/object/ch_div_inner.h"
#include "dsp/object/identity_converter.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_wav.h"

namespace {

constexpr uint32_t rate = 48000;
constexpr int32_t block = 4096;
constexpr int64_t e14 = 100'000'000'000'000, e16 = 10'000'000'000'000'000, e18 = 1'000'000'000'000'000'000;

const int64_t edges[3] = {100, 800, 5000};
// Centre frequencies of the peaking bands of each output pair (pair q follows way q).
const int64_t centres[4][8] = {
    {25, 32, 40, 50, 56, 63, 71, 80},
    {125, 160, 200, 250, 315, 400, 500, 630},
    {1000, 1250, 1600, 2000, 2500, 3150, 3550, 4000},
    {6300, 7100, 8000, 10000, 12500, 14000, 16000, 18000},
};

// The bandwidth in octaves that gives a peaking band at f the Q of 1 the peer uses: the design's
// sinh(ln 2 / 2 x bw x w0 / sin w0) equals 1 / (2 Q).
double octaves_for_q1(double f) {
  const double w0 = 2 * 3.14159265358979323846 * f / rate;
  return 2 * std::asinh(0.5) * std::sin(w0) / (std::log(2.0) * w0);
}

ch_div_params_t peer_profile() {
  ch_div_params_t p;
  p.ways = 4;
  p.bits = 24;
  p.out_samp = rate;
  p.filter_type = 2;
  p.acc = 0;
  for (auto& m : p.mask) m = 1;
  for (int w = 0; w < 4; ++w) {
    p.lp_filter_types[w] = p.hp_filter_types[w] = 5;
    p.hp_enable[w] = w > 0;
    p.lp_enable[w] = w < 3;
    p.hp_xover.value[w] = (w > 0 ? edges[w - 1] : 20) * e14;
    p.lp_xover.value[w] = (w < 3 ? edges[w] : 20000) * e14;
    p.hp_xover.digits[w] = p.lp_xover.digits[w] = 14;
  }
  for (int k = 0; k < 8; ++k)
    for (int q = 0; q < 4; ++q) {
      g_t::eq_ls_band_t& b = p.eq_ls[k];
      b.type[q] = 3;  // peaking
      b.freq.value[q] = centres[q][k] * e16;
      b.freq.digits[q] = 16;
      b.gain.value[q] = (k % 2 ? -3 : 3) * e18;
      b.gain.digits[q] = 18;
      p.eq_ls_bw[k].value[q] = std::llround(octaves_for_q1(double(centres[q][k])) * 1e18);
      p.eq_ls_bw[k].digits[q] = 18;
    }
  return p;
}

// Splits each block's eight channels into the four band files on a thread of its own, one block behind
// the DSP, so that writing the files overlaps the next block's crossover. The hand-over uses the system's
// slim lock and condition variable: under Wine they wait in the process, where the runtime's mutex and
// condition variable are server round trips on every block.
class band_writer_t {
 public:
  explicit band_writer_t(bench::band_files_t& files) : files_(files), thread_([this] { loop(); }) {}
  ~band_writer_t() { finish(); }

  // Hands over a block of n frames (the result is swapped with a spare buffer); waits while the block
  // before is still being written.
  void put(std::vector<uint8_t>& result, int32_t n) {
    ::AcquireSRWLockExclusive(&lock_);
    while (full_) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    block_.swap(result);
    frames_ = n;
    full_ = true;
    ::ReleaseSRWLockExclusive(&lock_);
    ::WakeAllConditionVariable(&changed_);
  }
  // Writes what is left and ends the thread.
  void finish() {
    ::AcquireSRWLockExclusive(&lock_);
    done_ = true;
    ::ReleaseSRWLockExclusive(&lock_);
    ::WakeAllConditionVariable(&changed_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void loop() {
    std::vector<uint8_t> band(6 * size_t(block));
    for (;;) {
      ::AcquireSRWLockExclusive(&lock_);
      while (!full_ && !done_) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      const bool full = full_;
      ::ReleaseSRWLockExclusive(&lock_);
      if (!full) return;
      // Eight 24-bit channels per frame; pair q is channels 2q and 2q + 1.
      for (int q = 0; q < bench::band_files_t::bands; ++q) {
        for (int32_t k = 0; k < frames_; ++k)
          std::memcpy(band.data() + 6 * size_t(k), block_.data() + 24 * size_t(k) + 6 * q, 6);
        files_.write(q, band.data(), frames_);
      }
      ::AcquireSRWLockExclusive(&lock_);
      full_ = false;
      ::ReleaseSRWLockExclusive(&lock_);
      ::WakeAllConditionVariable(&changed_);
    }
  }

  bench::band_files_t& files_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  std::vector<uint8_t> block_;
  int32_t frames_ = 0;
  bool full_ = false, done_ = false;
  std::thread thread_;
};

// Confines every thread of the process, the DSP workers to come included, to the first n processors.
void use_processors(int n) {
  DWORD_PTR process_mask = 0, system_mask = 0;
  ::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask);
  if (n <= 0) return;
  DWORD_PTR mask = 0;
  for (int i = 0, taken = 0; taken < n && i < 64; ++i)
    if (system_mask & (DWORD_PTR(1) << i)) mask |= DWORD_PTR(1) << i, ++taken;
  ::SetProcessAffinityMask(::GetCurrentProcess(), mask);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: iir_bench in.wav outdir [processors]\n");
    return 2;
  }
  const int processors = argc == 4 ? static_cast<int>(std::wcstol(argv[3], nullptr, 10)) : 0;
  use_processors(processors);
  bench::float_wav_reader_t in;
  bench::band_files_t out;
  if (!in.open(argv[1], "iir_bench") || !out.open(argv[2], L"iir_band", in.frames(), "iir_bench")) return 1;

  g_t::ch_div_inner_t dsp(g_t::make_identity_converter);
  dsp.set_params(peer_profile());
  dsp.update_formats();
  const g_t::wave_format_t format = g_t::make_internal_format(rate);
  std::vector<int32_t> samples(2 * size_t(block));
  std::vector<uint8_t> result;

  const double t0 = now_seconds();
  {
    band_writer_t writer(out);
    for (int32_t n; (n = in.read(samples.data(), block)) > 0;) {
      dsp.process(g_t::as_format(format), samples.data(), uint32_t(n) * 8, false, result);
      writer.put(result, n);
    }
  }
  const double seconds = now_seconds() - t0;
  if (!out.close()) {
    std::fprintf(stderr, "iir_bench: writing the bands failed\n");
    return 1;
  }
  std::printf("iir_bench: %.1f s of audio in %.3f s on %s, real-time factor %.1f\n", in.frames() / double(rate),
              seconds, processors > 0 ? "limited processors" : "all processors", in.frames() / double(rate) / seconds);
  return 0;
}
