// A session's life and its event window. The constructor and destructor run on the main thread; the
// event window's thread creates, serves and destroys its window.
#include "playback/player/session.h"

#include <commctrl.h>

#include "core/base/trace.h"

namespace g_t {

namespace {

constexpr UINT_PTR event_subclass_id = 1;
// How long the main thread waits for the event window's thread to start or to end.
constexpr DWORD event_thread_wait_ms = 5000;

struct event_thread_start_t {
  session_t* session;
  HANDLE ready;
  HWND* window;
};

}  // namespace

session_t::session_t() {
  TRACE_ENTER();
  ::InitializeCriticalSection(&graph_change_lock);
  handle_t ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  TRACE(ready.valid());
  event_thread_start_t start{this, ready.get(), &event_window_};
  event_thread_.reset(::CreateThread(nullptr, 0, event_thread_main, &start, 0, nullptr));
  TRACE(event_thread_.valid());
  TRACE(::WaitForSingleObject(ready.get(), event_thread_wait_ms) == WAIT_OBJECT_0);
  TRACE(event_window_ != nullptr);
}

session_t::~session_t() {
  if (wasapi_filter) wasapi_filter->end_requests();
  if (media_control) media_control->Stop();
  for (ds_filter_entry_t& f : ds_filters) f.moniker.reset();
  // The graph must not post to a window that is going away; the window is closed by its own thread.
  if (media_event) media_event->SetNotifyWindow(0, 0, 0);
  if (event_window_) ::PostMessageW(event_window_, session_close_events, 0, 0);
  if (event_thread_) ::WaitForSingleObject(event_thread_.get(), event_thread_wait_ms);
  streams.clear();
  ds_filters.clear();
  wasapi_filter.reset();
  audio_path.reset();
  audio_pin.reset();
  pre_volume.reset();
  stream_select.reset();
  mem_source.reset();
  source.reset();
  video_display.reset();
  media_event.reset();
  basic_audio.reset();
  media_seeking.reset();
  media_control.reset();
  evr.reset();
  graph.reset();
  ::DeleteCriticalSection(&graph_change_lock);
}

DWORD WINAPI session_t::event_thread_main(void* param) {
  auto* start = static_cast<event_thread_start_t*>(param);
  session_t* self = start->session;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {sizeof wc};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"event_window";
  ::RegisterClassExW(&wc);  // a second session finds the class registered
  HWND window = ::CreateWindowExW(0, L"event_window", L"event_window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 16, 16, nullptr, nullptr, instance, nullptr);
  if (window) ::SetWindowSubclass(window, event_subclass, event_subclass_id, reinterpret_cast<DWORD_PTR>(self));
  *start->window = window;
  ::SetEvent(start->ready);  // `start` lives on the constructor's stack: not touched from here on
  if (!window) return 0;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}

LRESULT CALLBACK session_t::event_subclass(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id,
                                           DWORD_PTR self) {
  if (message == session_graph_event) {
    reinterpret_cast<session_t*>(self)->take_events();
  } else if (message == session_close_events) {
    ::RemoveWindowSubclass(window, event_subclass, id);
    ::DestroyWindow(window);
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefSubclassProc(window, message, wp, lp);
}

// The graph posts one message per queued event; whatever is queued is taken, so that a message that
// arrives late finds nothing and a burst leaves nothing behind.
void session_t::take_events() {
  if (!media_event) return;
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (media_event->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    media_event->FreeEventParams(code, p1, p2);
    if (code == EC_COMPLETE) ended = true;
  }
}

}  // namespace g_t
