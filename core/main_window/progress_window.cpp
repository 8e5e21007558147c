// The busy indicator's life, its key table and its messages. attach, detach and on_move on the UI thread;
// the window's messages on the indicator's thread.
#include "core/main_window/progress_window.h"

#include <windows.h>
#include <mmsystem.h>

#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "ui/device/step.h"

namespace g_t {

// Animates a swinging dot on its own thread while keys are attached. The first attach arms a 500
// ms timer; when it fires with a key still present, the window is centred, drawn and given a 16 ms
// frame timer, each tick of which advances the spring and repaints. The last detach stops both
// timers and parks the window. The keys, their counts, the ring and `shown` are shared between
// threads under cs_t's lock, while moves and DPI changes arrive as posted messages.
progress_window_t::progress_window_t(main_window_t* mw) : thread_window_t(mw) {
  TRACE_ENTER();
  PROG(start());
  PROG(::SetThreadPriority(thread.get(), THREAD_PRIORITY_HIGHEST));
  last_time = start_time = ::timeGetTime();
  PROG(spring_t spring = find_spring(); a = spring.a; b = spring.b);
}

progress_window_t::~progress_window_t() { stop(); }

HWND progress_window_t::create_window() {
  register_thread_window_class(L"progress_window_t", IDC_WAIT, BLACK_BRUSH);
  HWND h = create_thread_window(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, L"progress_window_t", mw->get_handle(),
                                "handle.reset( ::CreateWindowEx( WS_EX_LAYERED|WS_EX_TOOLWINDOW|WS_EX_TRANSPARENT, L\"progress_window_t\", L\"\", "
                                "WS_POPUP, -10000, -10000, 16, 16, mw->handle, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  return h;
}

void progress_window_t::on_created() { change_dpi_(dpi); }

void progress_window_t::on_ended() { free_bitmaps(); }

void progress_window_t::attach(void* key) {
  lock_t lock(cs_t::inst());
  int free_slot = -1;
  for (int i = 0; i < keys_used; ++i) {
    if (keys[i].key == key) return;  // attached already: counts once
    // The first hole is remembered but the scan goes on, because the same key may still sit in a
    // later slot.
    if (!keys[i].key && free_slot < 0) free_slot = i;
  }
  if (free_slot < 0) {
    if (keys_used == key_capacity) return;  // a full table shows nothing more
    free_slot = keys_used++;
  }
  keys[free_slot].key = key;
  if (++attached == 1 && !shown) {
    ring_head = 0;
    ring_tail = 1;
    // Head 0 and tail 1 make a ring of one dot, starting at the centre with the velocity found by
    // find_spring.
    ring[0] = {0.0f, a, 1.0f};
    post_set_timer(show_timer, 500);
  }
}

void progress_window_t::detach(void* key) {
  lock_t lock(cs_t::inst());
  int i = 0;
  while (i < keys_used && keys[i].key != key) ++i;
  if (i == keys_used) return;  // never attached here (or detached already)
  // The slot becomes a hole for attach to reuse; keys_used stays as the scan limit until the last
  // key goes.
  keys[i].key = nullptr;
  if (--attached > 0) return;
  attached = 0;
  keys_used = 0;
  post_kill_timers((1u << show_timer) | (1u << frame_timer));
  // If the indicator never appeared within the delay, there is nothing to park.
  if (shown) {
    ::PostMessageW(hwnd(), progress_park_message, 0, 0);
    shown = false;
  }
}

void progress_window_t::on_move() const { ::PostMessageW(hwnd(), progress_move_message, 0, 0); }

void progress_window_t::centre() {
  RECT client = client_rect_on_screen(mw->get_handle());
  int x = client.left + (client.right - client.left - width) / 2;
  int y = client.top + (client.bottom - client.top - height) / 2;
  ::SetWindowPos(hwnd(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void progress_window_t::change_dpi_(int new_dpi) {
  lock_t lock(cs_t::inst());
  dpi = new_dpi;
  free_bitmaps();
  // Sets width and height, which centre and draw_back_dc use, so it has to come before them.
  build_bitmaps();
  if (shown) {
    centre();
    // draw_back_dc takes the lock again while it is held here, so the lock must allow its holder
    // to enter twice.
    draw_back_dc();
  }
}

LRESULT progress_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND h = hwnd();
  switch (message) {
    case WM_TIMER:
      if (wparam == show_timer) {
        lock_t lock(cs_t::inst());
        ::KillTimer(h, show_timer);
        if (attached > 0) {
          centre();
          draw_back_dc();
          shown = true;
          // Otherwise the first calc would also count the time before the window appeared and the
          // dot would start part-way through its swing.
          last_time = ::timeGetTime();
          ::SetTimer(h, frame_timer, 16, nullptr);
        }
      } else if (wparam == frame_timer) {
        calc();
        draw_back_dc();
      }
      return 0;
    case progress_park_message:
      park();
      return 0;
    case progress_move_message: {
      lock_t lock(cs_t::inst());
      if (shown) centre();
      return 0;
    }
    case progress_dpi_message:
      change_dpi_(static_cast<int>(wparam));
      return 0;
  }
  return thread_window_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
