// Renderer CPU per second of audio in shared mode: the real renderer process is fed 48 kHz stereo 16-bit
// packets by the test harness, paced as a playback process paces them (no more than 1 s ahead of the
// device clock), and its process CPU time (GetProcessTimes) over the run is divided by the seconds played;
// once plain into "velkin_stereo", once through a 4-way IIR crossover into "velkin_7_1"; beside it a
// minimal shared-mode writer of the same PCM in this process. Usage: renderer_bench [seconds]. Main thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <dshow.h>
#include <mmdeviceapi.h>
#include <audioclient.h>

#include "bench_clock.h"
#include "core/base/com_ptr.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/renderer_harness.h"
#include "tools/bench/bench_profile.h"

namespace {

using g_t::com_ptr_t;
using namespace playback_test;

constexpr uint32_t rate = 48000;
constexpr uint32_t packet_frames = 480;
constexpr int64_t ahead_limit = 10000000;  // a playback process sends a sample no earlier than 1 s before it is due

double cpu_seconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& f) { return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7; };
  return seconds(kernel) + seconds(user);
}

struct result_t {
  double cpu = 0, played = 0;
};

// Feeds `seconds` of a 1 kHz tone through one renderer channel and measures the renderer's CPU.
bool run_renderer(const wchar_t* sink, const player_audio_output_t* divider, int seconds, result_t* r) {
  renderer_process_t p("rbench");
  if (!p.start()) return false;
  renderer_link_t link(p.app_name(), p.window());
  if (!link.open(g_t::endpoint_index(sink), true)) return false;
  if (divider && link.set_audio_output(g_t::renderer_cmd_set_audio_output, *divider) != 1u) return false;
  if (link.set_format(g_t::as_format(pcm_format(2, rate, 16))) != 1u) return false;
  link.start_time = *link.device_time() + 2000000;
  const double cpu0 = cpu_seconds(p.process_handle());
  const uint64_t total = uint64_t(seconds) * rate;
  for (uint64_t k = 0; k < total; k += packet_frames) {
    const int64_t start = frame_time(k, rate), stop = frame_time(k + packet_frames, rate);
    while (link.start_time + start - *link.device_time() > ahead_limit) ::Sleep(10);
    if (link.push(sine16(rate, 1000, 0.25, k, packet_frames), start, stop) != 1u) return false;
  }
  const int64_t end = link.start_time + frame_time(total, rate);
  while (*link.device_time() < end + 3000000) ::Sleep(10);
  r->cpu = cpu_seconds(p.process_handle()) - cpu0;
  r->played = seconds;
  return p.error_log().empty();
}

// The least a program needs to play the same PCM in shared mode: the endpoint takes 16-bit stereo at
// 48 kHz itself; the buffer is topped up every 10 ms.
bool run_plain_writer(int seconds, result_t* r) {
  com_ptr_t<IMMDeviceEnumerator> devices;
  com_ptr_t<IMMDeviceCollection> all;
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IMMDeviceEnumerator), devices.put_void())) ||
      FAILED(devices->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, all.put())))
    return false;
  com_ptr_t<IMMDevice> device;
  com_ptr_t<IAudioClient> client;
  com_ptr_t<IAudioRenderClient> render;
  all->Item(static_cast<UINT>(g_t::endpoint_index(L"velkin_stereo")), device.put());
  const g_t::wave_format_t format = pcm_format(2, rate, 16);
  if (!device || FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.put_void())) ||
      FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 1000000, 0, g_t::as_format(format), nullptr)) ||
      FAILED(client->GetService(__uuidof(IAudioRenderClient), render.put_void())))
    return false;
  UINT32 size = 0;
  client->GetBufferSize(&size);
  const double cpu0 = cpu_seconds(::GetCurrentProcess());
  client->Start();
  const uint64_t total = uint64_t(seconds) * rate;
  for (uint64_t k = 0; k < total;) {
    UINT32 padding = 0;
    client->GetCurrentPadding(&padding);
    const UINT32 n = static_cast<UINT32>(std::min<uint64_t>(size - padding, total - k));
    BYTE* buffer = nullptr;
    if (n && SUCCEEDED(render->GetBuffer(n, &buffer))) {
      const std::vector<uint8_t> pcm = sine16(rate, 1000, 0.25, k, n);
      std::memcpy(buffer, pcm.data(), pcm.size());
      render->ReleaseBuffer(n, 0);
      k += n;
    }
    ::Sleep(10);
  }
  ::Sleep(200);
  client->Stop();
  r->cpu = cpu_seconds(::GetCurrentProcess()) - cpu0;
  r->played = seconds;
  return true;
}

void print(const char* name, const result_t& r) {
  std::printf("%-52s %7.3f s CPU over %5.1f s played: %6.2f ms CPU per second of audio (%.2f %%)\n", name, r.cpu,
              r.played, 1000 * r.cpu / r.played, 100 * r.cpu / r.played);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int seconds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 60;
  com_scope_t com;
  player_audio_output_t divider(L"bench profile");
  divider.kind = player_audio_output_t::ch_div_kind;
  divider.params = four_way_bench_profile(rate);
  result_t plain, through_divider, writer;
  if (!run_renderer(L"velkin_stereo", nullptr, seconds, &plain)) {
    std::printf("the plain renderer run failed\n");
    return 1;
  }
  print("renderer, shared, plain (velkin_stereo)", plain);
  if (!run_renderer(L"velkin_7_1", &divider, seconds, &through_divider)) {
    std::printf("the renderer run with the divider failed\n");
    return 1;
  }
  print("renderer, shared, 4-way IIR divider, 8 outputs (velkin_7_1)", through_divider);
  if (!run_plain_writer(seconds, &writer)) {
    std::printf("the plain writer failed\n");
    return 1;
  }
  print("minimal shared-mode writer in this process", writer);
  return 0;
}
