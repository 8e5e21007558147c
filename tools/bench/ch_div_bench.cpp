// Benchmark of the channel divider's audio engine while it plays: CPU seconds of this process per second of
// audio, over 30 s in which the engine takes the first sink's sound (a tone that a child process plays into
// it) to the 8-channel sink, for the default profile and the 4-way benchmark profile; beside each, the DSP
// object alone on the same profile, input format and packet size, in seconds of processing per second of
// audio (1 / real-time factor). Run in the test session: tools/ch_div_bench.sh. Wine gives no loopback
// capture, so the engine takes the first sink's monitor as a line input.
// With "--tone <seconds>" the program is that child. UI thread (the engine's and the player's own threads
// aside).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ch_div/engine/ch_div.h"
#include "ch_div/settings/config_params.h"
#include "core/base/cs.h"
#include "tests/ch_div/sound_io.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_profile.h"

namespace {

constexpr int seconds = 30, warm_up_ms = 2000;
constexpr wchar_t input[] = L"Line in: Monitor of velkin_stereo";
constexpr wchar_t output[] = L"Wasapi: velkin_7_1";

int play_tone(int length_s) {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  g_t::test::tone_player_t tone(L"velkin_stereo", {200, 4000}, 0.25);
  if (!tone.playing()) return 1;
  ::Sleep(DWORD(length_s) * 1000);
  return 0;
}

double seconds_of(FILETIME t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; }

double process_cpu_seconds() {
  FILETIME created, ended, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
  return seconds_of(kernel) + seconds_of(user);
}
double thread_cpu_seconds(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  ::GetThreadTimes(thread, &created, &ended, &kernel, &user);
  return seconds_of(kernel) + seconds_of(user);
}

struct engine_figures_t {
  bool ran = false;
  double cpu_per_second = 0;
  double input_thread_per_second = 0, output_thread_per_second = 0;
  uint32_t packet_frames = 0;
  g_t::wave_format_t input_format;
  bool direct = false;
};

engine_figures_t run_engine(HWND window, const ch_div_params_t& profile) {
  engine_figures_t f;
  g_t::ch_div_t engine(window, profile, input);
  if (!engine.running) return f;
  f.input_format = g_t::copy_format(engine.input_dev_format.get());
  f.direct = engine.plan.direct;
  engine.start_threads();
  ::Sleep(warm_up_ms);
  const double cpu0 = process_cpu_seconds(), t0 = now_seconds();
  const double in0 = thread_cpu_seconds(engine.input_thread.get()), out0 = thread_cpu_seconds(engine.output_thread.get());
  std::vector<uint32_t> sizes;
  for (int i = 0; i < seconds * 10; ++i) {
    ::Sleep(100);
    g_t::lock_t held(&engine.lock);
    if (!engine.packets.empty()) sizes.push_back(engine.packets.back()->input_frames);
  }
  const double elapsed = now_seconds() - t0;
  f.cpu_per_second = (process_cpu_seconds() - cpu0) / elapsed;
  f.input_thread_per_second = (thread_cpu_seconds(engine.input_thread.get()) - in0) / elapsed;
  f.output_thread_per_second = (thread_cpu_seconds(engine.output_thread.get()) - out0) / elapsed;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    f.packet_frames = sizes[sizes.size() / 2];
  }
  f.ran = true;
  return f;
}

// Seconds of processing per second of audio for the DSP object alone, fed noise in the engine's capture
// format in packets of the engine's size.
double run_dsp_alone(const ch_div_params_t& profile, const engine_figures_t& e) {
  const WAVEFORMATEX* format = g_t::as_format(e.input_format);
  g_t::ch_div_inner_t dsp;
  dsp.set_params(profile);
  dsp.update_formats();
  const uint32_t rate = format->nSamplesPerSec, frame = format->nBlockAlign;
  std::vector<uint8_t> noise(size_t(rate) * frame);
  uint32_t s = 1;
  for (size_t i = 0; i + 3 < noise.size(); i += 4) {
    s = s * 1664525u + 1013904223u;
    const int32_t x = static_cast<int32_t>(s) / 4;
    std::memcpy(noise.data() + i, &x, 4);
  }
  std::vector<uint8_t> out;
  const uint32_t packet = std::max<uint32_t>(1, std::min(e.packet_frames, rate));
  const double t0 = now_seconds();
  for (uint64_t done = 0; done < uint64_t(seconds) * rate; done += packet) {
    const size_t pos = size_t(done % (rate - rate % packet));
    dsp.process(format, noise.data() + pos * frame, packet * frame, e.direct, out);
  }
  return (now_seconds() - t0) / seconds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 2 && std::wcscmp(argv[1], L"--tone") == 0) return play_tone(_wtoi(argv[2]));
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = ::CreateWindowExW(0, L"STATIC", L"ch_div_bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
  g_t::config_params_t::inst()->player_audio_wasapi_buffer_size = 100;

  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(self) + L"\" --tone " + std::to_wstring(2 * (seconds + 10) + 30);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("could not start the tone process\n");
    return 1;
  }
  ::Sleep(1000);

  ch_div_params_t default_profile;
  default_profile.output = output;
  ch_div_params_t four_way = four_way_bench_profile(48000);
  four_way.output = output;
  struct row_t {
    const char* label;
    const ch_div_params_t& profile;
  } rows[] = {{"default profile (3-way, 192 kHz, 16 bits)", default_profile},
              {"4-way LR4 80-bit, 8 bands per pair (48 kHz, 24 bits)", four_way}};
  std::printf("Engine from \"%ls\" to \"%ls\", %d s of audio each\n", input + 9, output + 8, seconds);
  for (const row_t& row : rows) {
    const engine_figures_t e = run_engine(window, row.profile);
    if (!e.ran) {
      std::printf("%s: the engine did not open its devices\n", row.label);
      continue;
    }
    const double alone = run_dsp_alone(row.profile, e);
    std::printf("%s\n  engine process  %.3f CPU s per audio s (%s output; input thread %.3f, output thread %.3f)\n"
                "  DSP alone       %.3f s per audio s (packets of %u frames at %u Hz)\n",
                row.label, e.cpu_per_second, e.direct ? "direct" : "converted", e.input_thread_per_second,
                e.output_thread_per_second, alone, e.packet_frames,
                unsigned(g_t::as_format(e.input_format)->nSamplesPerSec));
  }
  ::TerminateProcess(pi.hProcess, 0);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ::DestroyWindow(window);
  ::CoUninitialize();
  return 0;
}
