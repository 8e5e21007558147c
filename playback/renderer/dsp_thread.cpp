// The DSP thread: runs the channel divider over the packets of the playing channel ahead of the render
// thread, and over the preloaded channel's first packets before the hand-over. DSP thread; the DSP object
// is run outside the renderer lock, and no player is asked while that lock is held.
#include <objbase.h>
#include <process.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "playback/renderer/renderer.h"

namespace g_t {

namespace {

// Packets that end this long before the device clock (after the DSP's latency) are not worth processing.
constexpr int64_t too_late = 2000000;
// The preloaded channel is processed ahead while the playing one holds fewer packets than this.
constexpr uint32_t preload_queue_packets = 6;

}  // namespace

void renderer_t::start_dsp_thread() {
  TRACE_ENTER();
  dsp_event.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  TRACE(dsp_event.valid());
  dsp_thread_handle.reset(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, dsp_thread_proc, this, 0, nullptr)));
  if (dsp_thread_handle) ::SetThreadPriority(dsp_thread_handle.get(), THREAD_PRIORITY_TIME_CRITICAL);
}

unsigned __stdcall renderer_t::dsp_thread_proc(void* self) {
  ::CoInitialize(nullptr);
  flush_denormals();
  set_x87_environment();
  static_cast<renderer_t*>(self)->dsp_thread();
  ::CoUninitialize();
  return 0;
}

renderer_t::sample_t* renderer_t::next_dsp_packet(wasapi_t** owner) {
  wasapi_t* first = nullptr;
  {
    lock_t held(&cs);
    if (channels.empty()) return nullptr;
    first = channels.front();
    first->add_ref();
  }
  int64_t start_time = 0;
  if (!ask_start_time(first, &start_time)) {
    request_failed();
    first->release();
    return nullptr;
  }
  const int64_t latency = dsp->latency();
  lock_t held(&cs);
  sample_t* taken = nullptr;
  *owner = first;
  for (sample_t* s = first->queue.head; s && !taken;) {
    sample_t* next = s->next;
    if (!s->processed) {
      if (start_time + s->stop - latency - too_late < device_time) {
        s->late = true;
        retire(first->queue, s);
      } else {
        taken = s;
      }
    }
    s = next;
  }
  if (!taken && channels.size() > 1 && channels.front() == first && first->queue.count < preload_queue_packets) {
    for (sample_t* s = channels[1]->queue.head; s && !taken; s = s->next)
      if (!s->processed) taken = s;
    if (taken) {
      *owner = channels[1];
      channels[1]->add_ref();
      first->release();
    }
  }
  if (!taken) {
    first->release();
    return nullptr;
  }
  taken->add_ref();
  return taken;
}

void renderer_t::dsp_thread() {
  while (dsp_running) {
    ::WaitForSingleObject(dsp_event.get(), INFINITE);
    while (dsp_running) {
      wasapi_t* owner = nullptr;
      sample_t* s = next_dsp_packet(&owner);
      if (!s) break;
      if (owner->has_video < 0) {
        uint32_t video = 0;
        if (owner->ask_u32(renderer_req_has_video, &video))
          owner->has_video = video ? 1 : 0;
        else
          request_failed();
      }
      bool direct;
      {
        lock_t held(&cs);
        direct = dsp_direct();
      }
      dsp->process(s->wave_format(), s->data.data(), static_cast<uint32_t>(s->data.size()), direct, s->dsp_output);
      const int64_t latency = owner->has_video == 1 ? dsp->latency() : 0;
      {
        lock_t held(&cs);
        s->data.swap(s->dsp_output);
        s->processed = true;
        // A picture waits for nothing: its sound comes earlier by the latency once more.
        s->start -= latency;
        s->stop -= latency;
      }
      s->release();
      owner->release();
    }
  }
}

}  // namespace g_t
