// Menu bar: the Alt key, selections, the pull-down menus and ending a selection by the hook. UI thread.
#include <windows.h>

#include <algorithm>

#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/text_utils.h"
#include "ui/widgets/menus/menubar.h"

namespace g_t {

void menubar_t::do_alt(HWND focus) {
  if (!alt_mode) {
    // Alt over another top-level window of the program is not meant for this bar.
    if (is_main_window_active(mw)) {
      end_select();
      set_focus_t::set_focus(handle.get());
      alt_mode = true;
      saved_focus = focus;
      hot = 0;
      open = -1;
      begin_select();
    }
  } else {
    alt_mode = false;
    ::SendMessageW(handle.get(), end_select_message, 0, 0);
  }
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void menubar_t::begin_select() {
  // The fly-out under the bar's menus must not hide while they are used.
  mw->set_popup_locked(true);
  selecting = true;
  glow_around(hot);
}

void menubar_t::end_select() {
  mw->set_popup_locked(false);
  alt_mode = false;
  selecting = false;
  hide_popup();
  if (saved_focus) {
    ::SetFocus(saved_focus);
    saved_focus = nullptr;
  }
  release_glow();
  hot = open = -1;
}

bool menubar_t::glow_around(int index) {
  RECT r;
  get_rect(index, &r);
  if (::IsRectEmpty(&r)) return false;
  ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  shadow_window_t* glow = shadow_window_t::attach(mw, handle.get(), handle.get(), dpi, &r, 255);
  release_glow();
  shadow = glow;
  return true;
}

void menubar_t::show_popup(int index) {
  if (index < 0 || index >= static_cast<int>(items.size()) || !items[index].pm) return;
  RECT r;
  ::GetClientRect(handle.get(), &r);
  r.left = get_item_pos_x(index);
  r.right = r.left + items[index].width;
  ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  hide_popup();
  items[index].pm->popup(handle.get(), &r, false, nullptr);
  popup_open = true;
}

void menubar_t::hide_popup() {
  for (item_t& item : items)
    if (item.pm) item.pm->hide();
  ::SetFocus(handle.get());
  popup_open = false;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void menubar_t::message_hook(MSG* msg) {
  wid_scope_t scope(wid);
  if (!selecting || !is_mouse_message(msg->message) || !::IsWindowVisible(handle.get())) return;
  if (msg->hwnd == handle.get()) return;
  for (const item_t& item : items)
    if (item.pm && item.pm->is_own(msg->hwnd)) return;
  end_select();
}

}  // namespace g_t
