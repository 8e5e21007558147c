// The audio engine's input thread: takes packets from the capture client, drops them during long silence
// and appends the others to the queue. Input thread.
#include "ch_div/engine/ch_div.h"
#include "core/base/cs.h"

namespace g_t {

void ch_div_t::input_thread_main() {
  ::CoInitialize(nullptr);
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  if (!running) return;
  silence_gate_t gate(input_dev_format->nAvgBytesPerSec);
  while (running) ::Sleep(capture_pass(gate));
}

DWORD ch_div_t::capture_pass(silence_gate_t& gate) {
  BYTE* data = nullptr;
  UINT32 frames = 0;
  DWORD flags = 0;
  // A failed fetch (a lost device) yields no packet; the thread goes on polling.
  const HRESULT got = input_capture_client->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
  if (FAILED(got)) frames = 0;
  // A packet flagged silent holds undefined bytes: it counts, and is queued, as zeros.
  if (frames > 0) queue_capture(data, frames, (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0, gate);
  if (SUCCEEDED(got)) input_capture_client->ReleaseBuffer(frames);
  return input_sleep_ms(input_device_period);
}

void ch_div_t::queue_capture(const uint8_t* data, uint32_t frames, bool silent, silence_gate_t& gate) {
  const size_t bytes = size_t(frames) * plan.input_frame_bytes;
  if (!gate.pass(silent ? nullptr : data, bytes)) return;
  lock_t held(&lock);
  uint64_t queued = 0;
  for (const auto& p : packets) queued += p->input_frames;
  if (!queue_has_room(queued, input_dev_format->nSamplesPerSec)) return;
  std::unique_ptr<packet_t> p;
  if (spare_packets.empty()) {
    p = std::make_unique<packet_t>();
  } else {
    p = std::move(spare_packets.back());
    spare_packets.pop_back();
  }
  if (silent)
    p->data.assign(bytes, 0);
  else
    p->data.assign(data, data + bytes);
  p->frames = p->input_frames = frames;
  packets.push_back(std::move(p));
}

}  // namespace g_t
