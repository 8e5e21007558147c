// The image viewer's view: its window procedure, the paint, the timers and the messages of the loader
// threads, and the page-turn jobs it starts. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/text_utils.h"
#include "ui/widgets/gesture.h"
#include "ui/widgets/controls/trackbar.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/wait_window.h"

namespace g_t {

namespace {
DWORD system_clock() { return ::timeGetTime(); }
HRESULT system_drag_drop(IDataObject* data, IDropSource* source, DWORD effects, DWORD* effect) {
  return ::DoDragDrop(data, source, effects, effect);
}
}  // namespace

DWORD (*viewer_view_t::clock)() = system_clock;
HRESULT (*viewer_view_t::do_drag_drop)(IDataObject*, IDropSource*, DWORD, DWORD*) = system_drag_drop;

LRESULT viewer_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  wid_scope_t scope(window_index_of(vw->mw));
  if (is_mouse_message(message) && ::IsWindowVisible(handle.get())) set_focus_t::set_focus(handle.get());
  switch (message) {
    case WM_MOVE:
      wait_window->follow_view();
      break;
    case WM_SIZE:
      on_size();
      break;
    case WM_PAINT:
      on_wm_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every frame covers the whole view
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_TIMER:
      if (wparam == viewer_timer_t::timer_id) {
        // A tick posted before the timer was disarmed changes nothing.
        if (timer->armed) on_animation_tick();
        return 0;
      }
      if (wparam == overlay_timer_id) {
        stop_overlay_timer();
        show_overlay = false;
        ::InvalidateRect(handle.get(), nullptr, FALSE);
        return 0;
      }
      break;
    case WM_GESTURE:
      // A pan turns pages on the page slider, a pinch moves the zoom slider; each ignores the other's kind.
      if (GESTUREINFO info; read_gesture(lparam, &info)) {
        trackbar_t::pan_gesture(info, pan_start, pan_start_pos, vw->tool->trackbar.get(), vw->tool->is_right_to_left());
        trackbar_t::zoom_gesture(info, zoom_start_distance, zoom_start_pos, vw->tool->zoom.get());
      }
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_KILLFOCUS:
      // The pane's context menu closes when the focus goes elsewhere than into it.
      if (vw->popup) vw->popup->on_kill_focus_hook(reinterpret_cast<HWND>(wparam));
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
      return on_mouse_message(message, wparam, lparam);
    case WM_VIEWER_LOADED:
      if (pending_turns != 0) run_page_job(&viewer_view_t::replay_pending_turns);
      break;
    case bookmarks_changed_message:
      update_bookmark();
      break;
    case WM_VIEWER_SPREAD_LOADED:
      // A spread complete now is drawn at once, which takes the wait window and the strip's "wait: "
      // down: a repaint would wait behind every notice the loaders post while they preload the
      // following pictures.
      if (!timer->armed && !is_spread_waiting()) render();
      vw->update_ui();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void viewer_view_t::on_wm_paint() {
  PAINTSTRUCT ps;
  ::BeginPaint(handle.get(), &ps);
  // While the smooth scroll runs its ticks draw the frames.
  if (!timer->armed) render();
  ::EndPaint(handle.get(), &ps);
}

void viewer_view_t::run_page_job(void (viewer_view_t::*job)()) {
  a_sync(1, false) << [this, job] { (this->*job)(); };
}

}  // namespace g_t
