// The address bar as a drop target (the icon stands for the shown path, each segment for its own) and
// as a drag source of the icon's or a segment's path. UI thread.
#include "navigation/address_window.h"

#include "navigation/drag_out.h"

namespace g_t {

std::function<bool(const path_t& dragged)> address_drag_out_hook;

void address_window_t::register_drop_target() {
  drop_target.attach(new drop_target_t(this, mw, handle.get()));
  mw->register_drag_drop(handle.get(), drop_target.get());
  drop_source.attach(new drop_source_t(nullptr));
}

void address_window_t::set_drop_hover(int now) {
  if (now == drop_hover) return;
  drop_hover = now;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

path_t* address_window_t::dt_hit_test(int x, int y) {
  POINT p = {x, y};
  ::ScreenToClient(handle.get(), &p);
  int index = -1;
  switch (hit_test(p.x, p.y, &index)) {
    case hit_item:
      if (index < 0 || index >= static_cast<int>(items.size())) break;
      set_drop_hover(index);
      return &items[static_cast<size_t>(index)]->get_path();
    case hit_icon:
      set_drop_hover(-1);
      return &path;
    default:
      break;
  }
  // Free space and the arrows take nothing.
  set_drop_hover(-2);
  return nullptr;
}

void address_window_t::dt_drag_enter(int, int) {}
void address_window_t::dt_drag_over(int, int) {}
void address_window_t::dt_drag_leave() { set_drop_hover(-2); }
void address_window_t::dt_drop() { dt_drag_leave(); }

bool address_window_t::drag_out(int x, int y) {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  if (x >= 0 && x < client.right && y >= 0 && y < client.bottom) return false;
  // Only the left button drags.
  if (right_pressed) return false;
  path_t dragged;
  if (pressed.hit == hit_item && pressed.index >= 0 && pressed.index < static_cast<int>(items.size()))
    dragged = items[static_cast<size_t>(pressed.index)]->get_path();
  else if (pressed.hit == hit_icon)
    dragged = path;
  else
    return false;
  if (!address_drag_out_hook || address_drag_out_hook(dragged)) drag_path_out(mw, dragged, drop_source.get());
  // The drag loop took the capture; a press is not dragged twice.
  pressed = part_t();
  right_pressed = false;
  if (::GetCapture() == handle.get()) ::ReleaseCapture();
  return true;
}

}  // namespace g_t
