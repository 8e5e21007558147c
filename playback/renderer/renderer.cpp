// The renderer's life: its hidden window and the handshake messages (main thread), the channel lists, the
// spent packets and the reaper (a pooled thread).
#include "playback/renderer/renderer.h"

#include <commctrl.h>
#include <float.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace g_t {

namespace {

constexpr DWORD reaper_period_ms = 500;
constexpr DWORD teardown_wait_ms = 5000;

}  // namespace

// These modes belong to the calling thread, so the render and DSP threads each call this on entry,
// before any samples are worked on.
void flush_denormals() {
  ::_controlfp(_DN_FLUSH, _MCW_DN);
  // The first mode turns denormal results into zero, the second reads denormal operands as zero;
  // both are needed to keep slow denormal arithmetic out of the SSE code.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

// The result points into format_block, so it lives no longer than the packet. The length is
// checked before the cast, and null stands for a missing, foreign or cut-off format.
const WAVEFORMATEX* renderer_t::sample_t::wave_format() const {
  if (!has_type || !IsEqualGUID(type.formattype, wire_format_wave_format_ex)) return nullptr;
  if (!is_whole_wave_format(format_block.data(), format_block.size())) return nullptr;
  return reinterpret_cast<const WAVEFORMATEX*>(format_block.data());
}

// Links the packet without touching its reference count; the queue takes over the reference the
// caller holds.
void renderer_t::sample_queue_t::push_back(sample_t* s) {
  s->prev = tail;
  s->next = nullptr;
  (tail ? tail->next : head) = s;
  tail = s;
  ++count;
}

void renderer_t::sample_queue_t::remove(sample_t* s) {
  (s->prev ? s->prev->next : head) = s->next;
  (s->next ? s->next->prev : tail) = s->prev;
  // The cleared links let retire reuse next for the spent list. A loop over the queue must
  // therefore read next before it retires a packet.
  s->prev = s->next = nullptr;
  --count;
}

renderer_t::renderer_t(std::wstring name, endpoint_source_t source, std::function<void()> exit)
    : app_name(std::move(name)), endpoint_source(std::move(source)), exit_process(std::move(exit)) {
  TRACE_ENTER();
  if (!exit_process) exit_process = [] { quick_exit_process(0); };
  ::InitializeCriticalSection(&cs);
  // Room for every channel a renderer will see, so that the render thread's hand-over never allocates.
  channels.reserve(64);
  ended.reserve(64);
  const std::wstring window_class_name = renderer_class_name(app_name.c_str());
  const std::wstring window_name = renderer_free_title(app_name.c_str());
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  // The class itself handles nothing; the handshake messages reach this object through the
  // subclass set below, which carries its pointer.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  wc.lpszClassName = window_class_name.c_str();
  ::RegisterClassW(&wc);
  TRACE(window.reset( ::CreateWindowEx( 0, window_class_name.c_str(), window_name.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) ));
  ::SetWindowSubclass(window.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// The threads that use the clients and the DSP are waited for first, then the channels are
// released, and the audio objects go last. Each wait has a limit, so a stuck thread delays the
// teardown but cannot block it for good.
renderer_t::~renderer_t() {
  running = false;
  if (render_thread_handle) ::WaitForSingleObject(render_thread_handle.get(), teardown_wait_ms);
  // Cleared before the event is set, so that the woken DSP thread sees it and leaves its loop.
  dsp_running = false;
  if (dsp_event) ::SetEvent(dsp_event.get());
  if (dsp_thread_handle) ::WaitForSingleObject(dsp_thread_handle.get(), teardown_wait_ms);
  // The reaper runs on a pooled thread, so its end is told by an event; it may first have to
  // finish a sleep of 500 ms.
  if (reaper_running.exchange(false) && reaper_done) ::WaitForSingleObject(reaper_done.get(), teardown_wait_ms);
  ::RemoveWindowSubclass(window.get(), subclass_proc, 1);
  // The window must be gone before its class can be unregistered.
  window.reset();
  ::UnregisterClassW(renderer_class_name(app_name.c_str()).c_str(), ::GetModuleHandleW(nullptr));
  // The players have gone, so the channel threads end on their broken pipes.
  std::vector<wasapi_t*> all;
  {
    // The lists are copied so that the waits run without the lock, which an ending channel needs
    // in channel_ended.
    lock_t held(&cs);
    all = channels;
    all.insert(all.end(), ended.begin(), ended.end());
  }
  for (wasapi_t* c : all) ::WaitForSingleObject(c->thread.get(), teardown_wait_ms);
  {
    lock_t held(&cs);
    for (wasapi_t* c : channels) c->release();
    for (wasapi_t* c : ended) c->release();
    channels.clear();
    ended.clear();
  }
  free_spent();
  if (audio_client) audio_client->Stop();
  release_clients();
  dsp.reset();
  ::DeleteCriticalSection(&cs);
}

LRESULT CALLBACK renderer_t::subclass_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto* r = reinterpret_cast<renderer_t*>(self);
  switch (msg) {
    case renderer_msg_open:
      return r->on_open(wp, lp);
    case renderer_msg_connect:
      return r->on_connect(static_cast<int32_t>(wp), static_cast<DWORD>(lp));
    case renderer_msg_claim:
      return r->on_claim(static_cast<uint32_t>(wp));
    case renderer_msg_exit:
      r->exit_process();
      return 0;
    default:
      return ::DefSubclassProc(window, msg, wp, lp);
  }
}

LRESULT renderer_t::on_open(WPARAM index, LPARAM shared) {
  lock_t held(&cs);
  // The first open fixes the mode and the endpoint for the life of the process.
  if (id_counter == 0) {
    shared_requested = shared_in_use = shared != 0;
    construct(static_cast<int>(index));
  }
  // The id wraps from the maximum to 1, never to 0, because 0 marks a renderer not yet opened and
  // would run construct again.
  id_counter = id_counter >= renderer_max_channel_id ? 1 : id_counter + 1;
  return id_counter;
}

LRESULT renderer_t::on_connect(int32_t id, DWORD player_id) {
  wasapi_t* channel = new wasapi_t(this, id);
  if (!channel->open_pipes(player_id)) {
    channel->release();  // closes what it opened: the other side sees the pipe break
    return 0;
  }
  lock_t held(&cs);
  channel->add_ref();  // the lists' reference; the thread holds the first
  channels.push_back(channel);
  // Started once listed, so that a thread whose pipe breaks at once finds itself there to leave.
  channel->start();
  // Only the first connection starts the stream here; later ones leave its state alone. The flag
  // also keeps the reaper from ending the process before any player has come.
  if (!connected_once) {
    connected_once = true;
    if (stopped) {
      stopped = false;
      if (audio_client) audio_client->Start();
    }
  }
  return 1;
}

LRESULT renderer_t::on_claim(uint32_t key) {
  ::SetWindowTextW(window.get(), renderer_keyed_title(app_name.c_str(), key).c_str());
  mutex.reset(::CreateMutexW(nullptr, FALSE, renderer_mutex_name(app_name.c_str(), key).c_str()));
  return 0;
}

void renderer_t::channel_ended(wasapi_t* channel) {
  {
    lock_t held(&cs);
    // A playing channel that ended by itself with its queue drained may still have frames in the
    // endpoint buffer. The flag makes the render thread play them out and holds back the reaper's
    // exit until then.
    if (!stopped && !channels.empty() && channels.front() == channel && channel->end_marked && channel->queue.empty())
      tail_owed = true;
    // The channel may be missing here, because choose_channel has already moved it to the ended
    // list. The list's reference moves along with it, so no count changes.
    for (auto it = channels.begin(); it != channels.end(); ++it) {
      if (*it == channel) {
        channels.erase(it);
        break;
      }
    }
    if (!channel->in_ended) {
      channel->in_ended = true;
      ended.push_back(channel);
    }
  }
  // Gives up the thread's own reference; the ended list's keeps the object alive until the reaper
  // sees the thread finished.
  channel->release();
}

void renderer_t::request_failed() {
  bool only = false;
  {
    lock_t held(&cs);
    // With another channel in either list a failed request is that channel's matter alone, and the
    // process goes on. The exit is called after the lock is let go.
    only = channels.size() + ended.size() == 1;
  }
  if (only) exit_process();
}

// Moves a packet from its queue to the spent list without freeing it, so that the audio threads
// leave that work to the reaper. The caller holds the lock.
void renderer_t::retire(sample_queue_t& queue, sample_t* s) {
  queue.remove(s);
  s->next = spent;
  spent = s;
}

void renderer_t::drop_all(sample_queue_t& queue) {
  while (!queue.empty()) retire(queue, queue.head);
}

void renderer_t::free_spent() {
  sample_t* list = nullptr;
  {
    lock_t held(&cs);
    // The whole list is detached under the lock and released outside it, so the audio threads do
    // not wait while memory is freed.
    list = spent;
    spent = nullptr;
  }
  while (list) {
    sample_t* next = list->next;
    list->release();
    list = next;
  }
}

// Looks only at listed channels: an unknown id, or one already ended, counts as 0.
uint32_t renderer_t::queued_packets(int32_t channel_id) {
  lock_t held(&cs);
  for (wasapi_t* c : channels)
    if (c->id == channel_id) return c->queue.count;
  return 0;
}

ch_div_inner_t* renderer_t::dsp_object() {
  lock_t held(&cs);
  return dsp.get();
}

wave_format_t renderer_t::stream_format() {
  // The DSP is asked without the renderer lock, which dsp_object has let go again by the time it
  // returns.
  if (ch_div_inner_t* d = dsp_object()) return d->in_format_copy();
  lock_t held(&cs);
  return requested_format;
}

void renderer_t::reaper() {
  while (reaper_running) {
    ::Sleep(reaper_period_ms);
    std::vector<wasapi_t*> finished;
    bool last_gone = false;
    {
      lock_t held(&cs);
      for (auto it = ended.begin(); it != ended.end();) {
        // A wait of 0 only polls. A channel whose thread still runs stays listed for the next
        // round, 500 ms later.
        if (::WaitForSingleObject((*it)->thread.get(), 0) == WAIT_OBJECT_0) {
          finished.push_back(*it);
          it = ended.erase(it);
        } else {
          ++it;
        }
      }
      // Evaluated after the finished channels are taken out, so the round that collects the last
      // one can also end the process.
      last_gone = channels.empty() && ended.empty() && connected_once && !tail_owed;
    }
    for (wasapi_t* c : finished) c->release();
    free_spent();
    // The flag is read again because the destructor may have begun meanwhile.
    if (last_gone && reaper_running) exit_process();
  }
  ::SetEvent(reaper_done.get());
}

}  // namespace g_t
