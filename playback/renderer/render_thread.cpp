// The render thread's passes: the device clock while stopped, the choice of the playing channel with the
// gapless hand-over, late packets, waiting with silence, and synchronising a packet that lies ahead with
// its player's clock. Render thread; it never holds the renderer lock while a player answers.
#include <objbase.h>

#include <algorithm>
#include <cstring>

#include "core/base/cs.h"
#include "core/child/child_process.h"
#include "playback/renderer/renderer.h"

namespace g_t {

namespace {

constexpr DWORD stopped_step_ms = 100;
constexpr DWORD no_client_sleep_ms = 100;
constexpr DWORD sync_sleep_ms = 10;
constexpr DWORD failed_request_sleep_ms = 10;
// Packets this long past their end are dropped before the pass looks at them.
constexpr int64_t stale_after = 5000000;
// A first packet more than this ahead of the clock waits for the player's clock ...
constexpr int64_t sync_beyond = 2500000;
// ... until it is this close.
constexpr int64_t sync_lead = renderer_run_lead;
// The most a play-out waits for the frames the device has taken to be heard.
constexpr REFERENCE_TIME max_latency_ms = 200;

// Polls `holds` every 5 ms, for at most `limit_ms`, while the stream runs; `holds` takes the lock itself,
// so that none is held while this sleeps.
template <typename Holds>
void wait_while_running(const renderer_t& r, DWORD limit_ms, Holds holds) {
  constexpr DWORD step_ms = 5;
  for (DWORD waited = 0; waited < limit_ms && r.running && !r.stopped && holds(); waited += step_ms) ::Sleep(step_ms);
}

}  // namespace

unsigned __stdcall renderer_t::render_thread_proc(void* self) {
  ::CoInitialize(nullptr);
  flush_denormals();
  set_x87_environment();
  static_cast<renderer_t*>(self)->render_thread();
  ::CoUninitialize();
  return 0;
}

void renderer_t::advance_clock(uint64_t frames) {
  const WAVEFORMATEX* f = as_format(format_in_use);
  if (!f || f->nSamplesPerSec == 0) return;
  frames_written += frames;
  device_time = static_cast<int64_t>(frames_written.load() * 10000000ull / f->nSamplesPerSec);
}

void renderer_t::render_thread() {
  while (running) {
    if (stopped) {
      // The device clock runs on while stopped, once a format is in use.
      ::Sleep(stopped_step_ms);
      lock_t held(&cs);
      // Started during the sleep: the frames written from now on move the clock.
      if (!stopped) continue;
      tail_owed = false;  // a stopped stream has nothing left to be heard
      if (const WAVEFORMATEX* f = as_format(format_in_use)) advance_clock(f->nSamplesPerSec / 10);
      continue;
    }
    if (owes_tail()) {
      play_out();
      lock_t held(&cs);
      tail_owed = false;
    }
    wasapi_t* handed_over = nullptr;
    wasapi_t* channel = choose_channel(&handed_over);
    if (handed_over) run_handed_over(handed_over);
    clock_time = device_time.load();
    int64_t start_time = 0;
    if (channel && !ask_start_time(channel, &start_time)) {
      request_failed();
      channel->release();
      ::Sleep(failed_request_sleep_ms);
      continue;
    }
    drop_late_packets(channel, start_time);

    bool wait = true, sync = false;
    int64_t target = 0;
    {
      lock_t held(&cs);
      sample_t* first = channel ? channel->queue.head : nullptr;
      if (first && !(dsp && !first->processed)) {
        wait = false;
        init(first);
        const int64_t due = start_time + first->start;
        if (!stopped && due > clock_time + sync_beyond) {
          sync = true;
          target = due - sync_lead;
        }
      }
    }
    if (wait)
      wait_pass();
    else if (sync)
      synchronise(channel, target);
    else
      write_pass(channel, start_time);
    if (channel) channel->release();
  }
}

bool renderer_t::owes_tail() {
  lock_t held(&cs);
  // A player that came meanwhile plays on behind the tail: nothing is cut.
  if (!channels.empty()) tail_owed = false;
  return tail_owed;
}

bool renderer_t::ask_start_time(wasapi_t* channel, int64_t* start_time) {
  // A player sets its start time before it sends the packets of a run: the answer to a question asked
  // once a packet of the run had come holds for the whole run, and the render thread need not wait for
  // the player on every pass (a slow answer let the endpoint buffer run dry while packets waited). When
  // the run's first packet came in while the answer was on its way, the answer may be the previous
  // run's, so ask once more.
  for (int tries = 0; tries < 2; ++tries) {
    uint32_t changes = 0, packets = 0;
    {
      lock_t held(&cs);
      if (channel->start_known) {
        *start_time = channel->known_start;
        return true;
      }
      changes = channel->run_changes;
      packets = channel->run_packets;
    }
    if (!channel->ask_i64(renderer_req_get_start_time, start_time)) return false;
    lock_t held(&cs);
    if (channel->run_changes != changes) return true;  // a new run began meanwhile: asked again next pass
    if (packets > 0) {
      channel->start_known = true;
      channel->known_start = *start_time;
      return true;
    }
    if (channel->run_packets == 0) return true;
  }
  return true;
}

renderer_t::wasapi_t* renderer_t::choose_channel(wasapi_t** handed_over) {
  lock_t held(&cs);
  if (channels.empty()) {
    if (!stopped && audio_client) {
      stopped = true;
      audio_client->Stop();
    }
    return nullptr;
  }
  const wasapi_t* first = channels.front();
  if (channels.size() > 1 && first->end_marked && first->queue.empty()) {
    // The playing item has ended and drained: the preloaded one becomes the playing one.
    if (dsp_event) ::SetEvent(dsp_event.get());
    wasapi_t* old = channels.front();
    channels.erase(channels.begin());
    if (!old->in_ended) {
      old->in_ended = true;
      ended.push_back(old);
    } else {
      old->release();
    }
  }
  wasapi_t* current = channels.front();
  if (current->paused_for_preload && !current->released) {
    current->paused_for_preload = false;
    current->released = true;  // never paused again
    // The held packets are written in this pass, right after the last item's: waiting for the player to
    // run and to say its start (two round trips to a process that a busy machine may not schedule for
    // a while) let the endpoint buffer run dry. Its start is the one it would answer had it read the
    // device clock at once: the packets stay as far ahead of the device as the first packets of any run.
    current->start_known = true;
    current->known_start = device_time.load() + renderer_run_lead;
    current->handed_over_run = true;
    *handed_over = current;
  }
  current->add_ref();
  return current;
}

void renderer_t::run_handed_over(wasapi_t* channel) {
  channel->add_ref();
  pool_run([this, channel] {
    if (!channel->tell(channel->u_pipe_gt.get(), renderer_req_run_graph)) request_failed();
    channel->release();
  });
}

bool renderer_t::next_is_held() {
  return channels.size() > 1 && channels[1]->paused_for_preload && !channels[1]->released;
}

void renderer_t::wait_for_hand_over(wasapi_t* channel) {
  wait_while_running(*this, 2000, [&] {
    lock_t held(&cs);
    return !channels.empty() && channels.front() == channel;
  });
}

bool renderer_t::wait_for_queue(wasapi_t* channel, DWORD limit_ms) {
  wait_while_running(*this, limit_ms, [&] {
    lock_t held(&cs);
    return !channel->queue.empty() && !channels.empty() && channels.front() == channel;
  });
  lock_t held(&cs);
  return channel->queue.empty();
}

void renderer_t::drop_late_packets(wasapi_t* channel, int64_t start_time) {
  if (!channel) return;
  lock_t held(&cs);
  for (sample_t* s = channel->queue.head; s;) {
    sample_t* next = s->next;
    if (start_time + s->stop + stale_after < clock_time) {
      s->late = true;
      retire(channel->queue, s);
    }
    s = next;
  }
}

bool renderer_t::write_silence(uint32_t frames) {
  const WAVEFORMATEX* f = as_format(format_in_use);
  BYTE* buffer = nullptr;
  if (!f || frames == 0 || FAILED(render_client->GetBuffer(frames, &buffer))) return false;
  std::memset(buffer, 0, size_t(frames) * f->nChannels * f->wBitsPerSample / 8);
  render_client->ReleaseBuffer(frames, 0);
  advance_clock(frames);
  return true;
}

void renderer_t::wait_pass() {
  DWORD sleep_ms = no_client_sleep_ms;
  {
    lock_t held(&cs);
    const WAVEFORMATEX* f = as_format(format_in_use);
    UINT32 size = 0, padding = 0;
    if (audio_client && render_client && f && f->nSamplesPerSec && SUCCEEDED(audio_client->GetBufferSize(&size)) &&
        SUCCEEDED(audio_client->GetCurrentPadding(&padding))) {
      const UINT32 half = size / 2;
      if (padding >= half) {
        sleep_ms = static_cast<DWORD>(uint64_t(padding) * 1000 / f->nSamplesPerSec / 2);
      } else {
        write_silence(half);
        sleep_ms = static_cast<DWORD>(uint64_t(half) * 1000 / f->nSamplesPerSec / 2);
      }
    }
  }
  ::Sleep(sleep_ms);
}

void renderer_t::play_out() {
  constexpr DWORD step_ms = 5;
  DWORD limit_ms = 0, latency_ms = 0;
  for (DWORD waited = 0;; waited += step_ms) {
    {
      lock_t held(&cs);
      const WAVEFORMATEX* f = as_format(format_in_use);
      UINT32 size = 0, padding = 0;
      if (stopped || !audio_client || !f || f->nSamplesPerSec == 0 || FAILED(audio_client->GetBufferSize(&size)) ||
          FAILED(audio_client->GetCurrentPadding(&padding)))
        return;
      const uint64_t written = frames_written.load();
      if (waited == 0) {
        limit_ms = static_cast<DWORD>(uint64_t(size) * 1000 / f->nSamplesPerSec) + step_ms;
        REFERENCE_TIME latency = 0;
        if (SUCCEEDED(audio_client->GetStreamLatency(&latency)) && latency > 0)
          latency_ms = static_cast<DWORD>(std::min<REFERENCE_TIME>(latency / 10000, max_latency_ms));
      }
      if (written < padding || written - padding >= data_end_frames) break;
      if (waited >= limit_ms) return;
    }
    ::Sleep(step_ms);
  }
  // The device has taken the last frames from the buffer, and hears them within the stream's latency:
  // a stream stopped at once loses them (under Wine, the last 20 ms of an item went unheard).
  wait_while_running(*this, latency_ms, [] { return true; });
}

bool renderer_t::synchronise(wasapi_t* channel, int64_t target) {
  // A stopped stream ends the wait too: the player's clock is this renderer's, which then stands still.
  while (running && !stopped) {
    int64_t now = 0;
    if (!channel->ask_i64(renderer_req_get_clock_time, &now)) {
      request_failed();
      return false;
    }
    clock_time = now;
    if (now >= target) return true;
    {
      lock_t held(&cs);
      UINT32 size = 0, padding = 0;
      const WAVEFORMATEX* f = as_format(format_in_use);
      if (f && audio_client && render_client && SUCCEEDED(audio_client->GetBufferSize(&size)) &&
          SUCCEEDED(audio_client->GetCurrentPadding(&padding)) && padding < size / 2) {
        // Never past the target: a clock carried beyond it leaves the packet less than 100 ms ahead of the
        // device, and the write step would then skip its start.
        const uint64_t to_target = (uint64_t(target - now) * f->nSamplesPerSec + 9999999) / 10000000;  // >= 1
        write_silence(static_cast<uint32_t>(std::min<uint64_t>((size - padding) / 2, to_target)));
      }
    }
    ::Sleep(sync_sleep_ms);
  }
  return false;
}

}  // namespace g_t
