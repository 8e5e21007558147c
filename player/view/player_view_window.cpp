// The player view's window messages apart from the poll and the walks: size, painting (the video, or
// the default picture fitted into the view), the focus on a click, the context menu, hiding the cursor
// over video and the view's own command numbers. UI thread.
#include <windows.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/view/player_drop.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "ui/device/bitmap.h"
#include "ui/device/device_loss.h"

namespace g_t {

namespace {

// Runs `exchange` on `p` only when no other exchange holds its pipe: a request that takes long (or a
// process that hangs) must not hold up the window. False when it did not run.
template <class Exchange>
bool when_pipe_free(player_view_t::process_t* p, Exchange exchange) {
  // TryEnterCriticalSection returns at once instead of waiting. A null `p` also gives false, so a
  // caller that records the result as owed work keeps it owed until a process exists.
  if (!p || !::TryEnterCriticalSection(&p->cs)) return false;
  exchange(p);
  ::LeaveCriticalSection(&p->cs);
  return true;
}

}  // namespace

// Makes up for what the busy pipe refused in WM_SIZE and in draw_window_async. The size is read
// afresh from the window, so after several missed WM_SIZE messages just the latest size is sent.
void player_view_t::send_owed_exchanges() {
  if (size_owed) {
    RECT rc;
    ::GetClientRect(handle.get(), &rc);
    size_owed = !when_pipe_free(process, [&](process_t* p) { p->set_window_size(rc.right, rc.bottom); });
  }
  if (repaint_owed) {
    // The new paint goes through draw_window_async, which sets the flag again if the pipe is still
    // held then.
    repaint_owed = false;
    ::InvalidateRect(handle.get(), nullptr, TRUE);
  }
}

// Tries the full client height first and falls back to the full width when that is too wide. A
// 1920 x 1080 picture in 800 x 600 would be 1066 wide, so it becomes 800 x 450 with 75 free above
// and below: {0, 75, 800, 525}. A picture without area gives an empty rectangle, which also avoids
// dividing by zero.
RECT player_view_t::fit_picture(int pic_w, int pic_h, int client_w, int client_h) {
  if (pic_w <= 0 || pic_h <= 0) return {0, 0, 0, 0};
  int w = client_h * pic_w / pic_h, h = client_h;
  if (w > client_w) h = pic_h * client_w / pic_w, w = client_w;
  const int left = static_cast<int>((client_w - w) * 0.5), top = static_cast<int>((client_h - h) * 0.5);
  return {left, top, left + w, top + h};
}

void player_view_t::draw_window_async() {
  if (is_video && process) {
    bool repainted = false;
    // A busy pipe does not count as a repaint: the debt is noted for send_owed_exchanges and the
    // code goes on to the time check below.
    if (!when_pipe_free(process, [&](process_t* p) { repainted = p->repaint_video(); })) repaint_owed = true;
    if (repainted) {
      last_repaint_time = ::timeGetTime();
      return;
    }
  }
  // A video that has not repainted yet gets further chances before anything is drawn over it.
  if (::timeGetTime() - last_repaint_time < 500) {
    ::Sleep(10);
    ::InvalidateRect(handle.get(), nullptr, TRUE);
    return;
  }
  lock_t l(lock);
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  HDC dc = ::GetDC(handle.get());
  // A DC render target must be bound to its device context before BeginDraw, and again for each
  // paint because the DC is fetched anew.
  rt->BindDC(dc, &rc);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  rt->Clear(D2D1::ColorF(0, 0, 0, 1));
  update_thumb_bmp();
  com_ptr_t<ID2D1Bitmap> picture = thumb_bmp;
  // The default picture stands in whenever update_thumb_bmp leaves no thumbnail; if it cannot be
  // loaded either, the view stays black.
  if (!picture) load_bitmap(rt, default_picture, picture.put(), nullptr);
  if (picture) {
    const D2D1_SIZE_U size = picture->GetPixelSize();
    const RECT r = fit_picture(static_cast<int>(size.width), static_cast<int>(size.height), rc.right, rc.bottom);
    rt->DrawBitmap(picture.get(), D2D1::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                                              static_cast<float>(r.right), static_cast<float>(r.bottom)),
                   1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  }
  if (drop_highlight) {
    const COLORREF c = ::GetSysColor(COLOR_HIGHLIGHT);
    com_ptr_t<ID2D1SolidColorBrush> brush;
    rt->CreateSolidColorBrush(D2D1::ColorF(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f),
                              brush.put());
    // The stroke is centred on its path, so a 3 wide line inset by 1.5 covers 0 to 3 from each
    // edge and none of it is clipped.
    if (brush)
      rt->DrawRectangle(D2D1::RectF(1.5f, 1.5f, static_cast<float>(rc.right) - 1.5f, static_cast<float>(rc.bottom) - 1.5f),
                        brush.get(), 3.0f);
  }
  end_draw(rt);
  ::ReleaseDC(handle.get(), dc);
}

void player_view_t::start_drag() {
  // DoDragDrop runs its own message loop until the drop, so mouse messages can arrive here
  // meanwhile. The flag stops them from starting a second drag, and `end` clears it on every
  // return.
  dragging = true;
  struct end_t {
    bool& flag;
    ~end_t() { flag = false; }
  } end{dragging};
  if (!current_item) return;
  path_t path;
  if (!filesys_t::inst()->make_path(path, current_item->get_fullpath().c_str())) return;
  path_t* items[] = {&path};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
  object.attach(data_object_base_t::create_data_object(items, 1, &effects));
  if (!object) return;
  // The entry can be copied or linked, never moved away from the playlist.
  effects &= ~static_cast<DWORD>(DROPEFFECT_MOVE);
  object->wid = wid;
  if (IDragSourceHelper* helper = pw->mw->get_drag_source_helper()) {
    POINT origin = {0, 0};
    helper->InitializeFromWindow(nullptr, &origin, object.get());
  }
  DWORD effect = 0;
  ::DoDragDrop(object.get(), drop_source, effects, &effect);
}

void player_view_t::set_drop_highlight(bool on) {
  if (drop_highlight == on) return;
  drop_highlight = on;
  ::InvalidateRect(handle.get(), nullptr, TRUE);
}

void player_view_t::show_cursor() {
  ::KillTimer(handle.get(), cursor_timer);
  // ShowCursor changes a counter, not a state. `cursor_shown` keeps the hiding and showing calls
  // paired; an extra call would leave the counter off by one.
  if (!cursor_shown) {
    ::ShowCursor(TRUE);
    cursor_shown = true;
  }
}

void player_view_t::run_view_command(int number) {
  player_window_t* window = pw;
  switch (number) {
    case 0: a_sync(1, false) << [window] { window->play_async(); }; return;
    case 1: window->stop(false, true); return;
    case 2: a_sync(1, false) << [window] { window->next_async(true, false, false); }; return;
    case 3: a_sync(1, false) << [window] { window->prev_async(); }; return;
    case 4: window->fullscreen(); return;
    case 5: window->mute(); return;
  }
  if (number >= 200) {
    a_sync(1, false) << [window, number] { window->view->set_audio_output_async(number - 200); };
    return;
  }
  // Stream commands start at 100, so 103 means stream index 3; audio outputs start at 200, so 202
  // means output 2.
  const int index = number - 100;
  process_t* p = process;
  if (!p) return;  // the item ended while its stream menu was open
  // The lambda carries a plain pointer, so a reference is taken before the operation is handed
  // over.
  p->add_ref();
  a_sync(1, false) << [p, index] {
    process_ref_t hold(p);
    p->set_source_stream_async(index);
  };
  // Only the group that holds the chosen stream changes. With groups {0}, {1, 2} and {3}, index 2
  // clears 1 and selects 2, while 0 and 3 keep their marks.
  for (const auto& g : source_groups) {
    const bool holds = std::any_of(g->streams.begin(), g->streams.end(),
                                   [index](const auto& s) { return static_cast<int>(s->record.index) == index; });
    if (!holds) continue;
    for (const auto& s : g->streams) s->selected = static_cast<int>(s->record.index) == index;
    g->update_menu();
    break;
  }
}

bool player_view_t::on_window_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  // A click gives the view the keyboard focus first, so that the main window's keys reach the player.
  if (is_mouse_message(message) && ::IsWindowVisible(handle.get())) set_focus_t::set_focus(handle.get());
  switch (message) {
    case WM_SIZE:
      if (process)
        size_owed = !when_pipe_free(process, [&](process_t* p) { p->set_window_size(LOWORD(lparam), HIWORD(lparam)); });
      return false;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(handle.get(), &ps);
      ::EndPaint(handle.get(), &ps);
      // BeginPaint and EndPaint only validate the window. Drawing comes after them, so an
      // InvalidateRect made while drawing survives and brings the next WM_PAINT.
      draw_window_async();
      return true;
    }
    case WM_COMMAND: {
      const int number = LOWORD(wparam);
      if (number >= 100 && number < 200 && !process) return false;
      run_view_command(number);
      return true;
    }
    case WM_SYSCOMMAND:
      return wparam == SC_SCREENSAVE;
    case WM_KILLFOCUS:
      // For WM_KILLFOCUS, `wparam` is the window that receives the focus, or null.
      pw->popup->on_kill_focus_hook(reinterpret_cast<HWND>(wparam));
      pw->tool->soft_vol_popup->on_kill_focus_hook(reinterpret_cast<HWND>(wparam));
      return false;
    case WM_TIMER:
      if (wparam != cursor_timer) return false;
      // SetTimer repeats, so the timer is killed below after its first tick; the next real
      // movement starts it again.
      if (cursor_shown) {
        ::ShowCursor(FALSE);
        cursor_shown = false;
      }
      ::KillTimer(handle.get(), cursor_timer);
      return true;
    case WM_MOUSEMOVE: {
      const POINT at = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // Windows also sends WM_MOUSEMOVE when the pointer has not moved. Without this test such a
      // message would bring the hidden cursor back.
      if (at.x == last_mouse_pos.x && at.y == last_mouse_pos.y) return false;
      show_cursor();
      // Over a playing video the cursor goes after half a second without movement.
      if (process && is_video) ::SetTimer(handle.get(), cursor_timer, 500, nullptr);
      if (mouse_down && !dragging && current_item) {
        POINT screen = at;
        ::ClientToScreen(handle.get(), &screen);
        if (::WindowFromPoint(screen) != handle.get()) {
          // ReleaseCapture sends WM_CAPTURECHANGED before it returns. With `mouse_down` still set,
          // that case would start a drag of its own.
          mouse_down = false;
          ::ReleaseCapture();
          start_drag();
        }
      }
      track_leave();
      last_mouse_pos = at;
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      mouse_down = true;
      ::SetCapture(handle.get());
      return false;
    // `mouse_down` stays false here, so holding the second press of a double click and moving out
    // does not start a drag.
    case WM_LBUTTONDBLCLK:
      ::SetCapture(handle.get());
      return false;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      mouse_down = false;
      ::ReleaseCapture();
      if (message == WM_RBUTTONUP) {
        POINT at;
        ::GetCursorPos(&at);
        pw->popup->popup(nullptr, at.x, at.y, ::GetFocus());
      }
      return false;
    case WM_CAPTURECHANGED: {
      // Capture lost with the button still down, for instance to another window. The condition is
      // read before `mouse_down` is cleared, and a drag starts only if the pointer is already
      // outside the view.
      const bool drag = mouse_down && !dragging && current_item;
      mouse_down = false;
      if (drag) {
        POINT screen;
        ::GetCursorPos(&screen);
        if (::WindowFromPoint(screen) != handle.get()) start_drag();
      }
      return false;
    }
    case WM_MOUSELEAVE:
      // Also kills the timer, which would otherwise hide the cursor after it has left the view.
      show_cursor();
      return false;
  }
  return false;
}

}  // namespace g_t
