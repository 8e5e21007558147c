// The sizing shadow: its thread, the glow window there and the drag it follows. The thread owns the glow
// window and its timer; the UI thread only writes the drag under the lock and posts to the window.
#include "core/main_window/sizing_window.h"

#include "core/base/trace.h"
#include "core/main_window/layout_rules.h"
#include "core/main_window/main_window.h"
#include "ui/widgets/glow/shadow_window.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

namespace {

constexpr UINT start_message = WM_APP + 1;  // the UI thread began a drag
constexpr UINT stop_message = WM_APP + 2;   // the UI thread ended it
constexpr UINT_PTR follow_timer = 100;

}  // namespace

// The glow window on the sizing thread: runs the timer, answers the UI thread's messages and ends the
// thread's loop on WM_CLOSE.
class sizing_window_t::glow_t : public shadow_window_t {
 public:
  glow_t(sizing_window_t* owner) : shadow_window_t(owner->mw, nullptr), owner_(owner) {}

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    switch (message) {
      case start_message:
        ::SetTimer(handle.get(), follow_timer, 16, nullptr);
        return 0;
      case stop_message:
        ::KillTimer(handle.get(), follow_timer);
        detach();
        return 0;
      case WM_TIMER:
        if (wparam == follow_timer) {
          owner_->follow_cursor(this);
          return 0;
        }
        break;
      case WM_CLOSE:
        ::PostQuitMessage(0);
        return 0;
    }
    return default_message(message, wparam, lparam);
  }

 private:
  sizing_window_t* owner_;
};

sizing_window_t::sizing_window_t(main_window_t* mw) : mw(mw), frame_handle_(mw->get_handle()) {
  TRACE_ENTER();
  ::InitializeCriticalSection(&lock_);
  TRACE(ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr)));
  TRACE(thread_.reset(::CreateThread(nullptr, system_call_stack, thread_proc, this, stack_reservation, nullptr)));
  // The thread needs nothing of this one to make its window, so a plain wait cannot block it.
  ::WaitForSingleObject(ready_.get(), INFINITE);
}

sizing_window_t::~sizing_window_t() {
  ::PostMessageW(glow_.load(), WM_CLOSE, 0, 0);
  ::WaitForSingleObject(thread_.get(), INFINITE);
  ::DeleteCriticalSection(&lock_);
}

DWORD WINAPI sizing_window_t::thread_proc(void* self) {
  static_cast<sizing_window_t*>(self)->run();
  return 0;
}

void sizing_window_t::run() {
  TRACE_ENTER();
  auto* glow = new glow_t(this);
  glow_ = glow->hwnd();
  ::SetEvent(ready_.get());
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::KillTimer(glow->hwnd(), follow_timer);
  delete glow;  // its window belongs to this thread
}

void sizing_window_t::start(int edge, const RECT& frame, SIZE min, POINT offset, int dpi) {
  {
    lock_t lock(&lock_);
    rect_ = frame;
    min_ = min;
    offset_ = offset;
    dpi_ = dpi;
  }
  edge_ = edge;
  ::PostMessageW(glow_.load(), start_message, 0, 0);
}

void sizing_window_t::detach() {
  edge_ = 0;
  ::PostMessageW(glow_.load(), stop_message, 0, 0);
}

RECT sizing_window_t::proposed() const {
  lock_t lock(&lock_);
  return rect_;
}

void sizing_window_t::follow_cursor(glow_t* glow) {
  if (::GetAsyncKeyState(VK_LBUTTON) >= 0) {
    ::KillTimer(glow->hwnd(), follow_timer);
    return;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT rect;
  int dpi;
  {
    lock_t lock(&lock_);
    rect_ = propose_sizing_rect(rect_, edge_.load(), cursor, offset_, min_);
    rect = rect_;
    dpi = dpi_;
  }
  glow->attach_above(frame_handle_, dpi, &rect, true);
}

}  // namespace g_t
