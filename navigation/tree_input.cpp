// The folder tree window: construction, destruction and its messages: mouse presses and releases,
// hover and tooltips, drags out of the tree, keys, the wheel, timers. UI thread.
#include <windows.h>
#include <windowsx.h>
#include <imm.h>

#include <algorithm>
#include <utility>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_drag.h"
#include "navigation/tree_icons.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "ui/device/dx11.h"
#include "ui/widgets/gesture.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/wheel.h"

namespace g_t {

using item_t = tree_view_t::item_t;

namespace {

// Timers the icon threads arm to have the rows drawn again.
constexpr UINT_PTR icon_timers[] = {10, 11, 13};

// The horizontal wheel is named separately because the value of WM_MOUSELAST depends on the
// Windows version the program is built for.
bool is_mouse_input(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSEHWHEEL;
}

}  // namespace

// The order matters: the window comes before whatever uses its handle, the fonts before
// text_height, and text_height before the image list chosen by it. The icon threads start last,
// since they read the tree's lists, its window and text_height from then on.
tree_view_t::tree_view_t(tree_window_t* tw) : tw(tw) {
  wid = window_index_of(tw->mw);
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  create_child(L"tree_view_t", tw->hwnd(), options);
  strip = dx11_t::inst()->d2d_img16_bmp;
  back_dc.resize(16, 16);
  font.set(18);
  font_bold.set(18, 700);
  text_height = get_font_height(font.get());
  img_list = filesys_t::get_img_list(text_height);
  tooltips = std::make_unique<tooltips_t>(tw->mw, handle.get());
  drag_window = std::make_unique<drag_window_t>(this);
  desktop = make_root_item();
  // The reference held here is given back with Release in the destructor; the class hides its own
  // destructor, so it cannot be deleted directly.
  drop_source = new drop_source_t(this);
  register_drop_target();
  ::ImmAssociateContext(handle.get(), nullptr);
  ::ShowWindow(handle.get(), SW_SHOW);
  // The pin list reads its file when first asked: that happens here, outside the lock that the
  // traversal holds when it first asks for the list.
  get_pined_paths();
  register_tree(this);
  start_icon_threads();
}

void tree_view_t::device_restored() {
  toolkit_window_t::device_restored();
  dx11_t::inst()->renew(strip);
}

// The icon threads end first, because they walk flat_list and disp_list and hold references to
// items. The window goes last, after the tooltips, drag window and drop target made with its
// handle.
tree_view_t::~tree_view_t() {
  stop_icon_threads();
  unregister_tree(this);
  ::RevokeDragDrop(handle.get());
  {
    lock_t lock(cs_t::inst());
    for (item_t* item : flat_list) item->release();
    flat_list.clear();
    // disp_list is just cleared: the references belong to flat_list and update_list, whose items
    // are released one by one.
    disp_list.clear();
    for (item_t* item : update_list) item->release();
    update_list.clear();
  }
  tooltips.reset();
  drag_window.reset();
  // The member is nulled before the release, so code that checks desktop, as on_shell_change does,
  // never finds an item on its way out.
  if (desktop) std::exchange(desktop, nullptr)->release();
  if (drop_source) std::exchange(drop_source, nullptr)->Release();
  drop_target.reset();
  destroy();
}

// The arrow keys open the folder they land on as well as bringing it into view; there is no
// separate selection.
void tree_view_t::go_to(item_t* item) {
  start_open(tw->mw, item->path, default_opener());
  show_item(item->path.path.c_str());
}

void tree_view_t::on_key_down(WPARAM key, LPARAM flags) {
  item_t* current = get_current();
  if (!current) return;
  // flat_index is taken as the item's position in flat_list, and the moves below count from it.
  const int cur = current->flat_index;
  const int count = static_cast<int>(flat_list.size());
  auto at = [this](int i) { return flat_list[static_cast<size_t>(i)]; };
  switch (key) {
    case VK_SPACE:
      if (flags & (1 << 30)) return;  // auto-repeat
      toggle_async(current);
      return;
    case VK_LEFT:
      // The parent is the nearest row above with a smaller level. With levels 0, 1, 2, 2 and the
      // current row last, the row above is a sibling and is passed over, and the row of level 1 is
      // opened. A top-level row finds none and stays.
      for (int i = cur - 1; i >= 0; --i) {
        if (at(i)->level < current->level) {
          go_to(at(i));
          return;
        }
      }
      return;
    case VK_UP:
      if (cur - 1 >= 0) go_to(at(cur - 1));
      return;
    case VK_DOWN:
      if (cur + 1 < count) go_to(at(cur + 1));
      return;
    case VK_RIGHT:
      if (!current->is_open) toggle_async(current);
      if (cur + 1 < count) go_to(at(cur + 1));
      return;
  }
}

void tree_view_t::on_wheel(bool horizontal, int delta) {
  // Each axis has its own rest and direction, so turning one does not disturb what the other has
  // gathered.
  const int amount = horizontal ? take_wheel_rows(delta, wheel_rest_h, wheel_dir_h)
                                : take_wheel_rows(delta, wheel_rest_v, wheel_dir_v);
  if (amount == 0) return;
  // The signs differ because a positive vertical turn means away from the user, which scrolls up,
  // while a positive horizontal one means right. From position 10, an amount of 3 leads to 7
  // vertically and 13 horizontally.
  if (horizontal)
    tw->h_scrollbar->set_pos(tw->h_scrollbar->pos + amount);
  else
    tw->v_scrollbar->set_pos(tw->v_scrollbar->pos - amount);
}

void tree_view_t::on_mouse_move(int x, int y) {
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  // Repainting and tooltips are limited to a change of row or part. WM_MOUSELEAVE resets both to
  // none, so coming back onto the same row counts as a change again.
  if (hit != hover_hit || row != hover_row) {
    track_leave();
    RECT rc;
    ::GetClientRect(handle.get(), &rc);
    const int row_h = get_item_height();
    // The row left and the row entered are both repainted: with rows 20 high, going from row 2 to
    // row 3 marks 40 to 60 and 60 to 80. A row of -1 has no band.
    for (int r : {hover_row, row}) {
      if (r < 0) continue;
      RECT band = {0, r * row_h, rc.right, (r + 1) * row_h};
      ::InvalidateRect(handle.get(), &band, FALSE);
    }
    hover_hit = hit;
    hover_row = row;
    tooltips->hide();
    if (row >= 0) {
      item_t* item = disp_list[static_cast<size_t>(row)];
      if (item->path.kind >= 3)
        tooltips->popup(item->path.path.c_str(), 0, 0, 500, true);
      else if (item->is_truncated)
        tooltips->popup(item->path.disp_name.c_str(), 0, 0, 500, true);
    }
  }
  // The tree may have been listed anew since the press, so the remembered row is checked against
  // the present list before it is used.
  const bool pressed_label = press_hit == hit_label && press_row >= 0 && press_row < static_cast<int>(disp_list.size());
  if (!pressed_label) return;
  item_t* pressed = disp_list[static_cast<size_t>(press_row)];
  // Moves outside the window still arrive because on_button_down captured the mouse.
  const bool outside = !in_client(x, y);
  // A right-button drag shows its window only while the cursor is outside the tree; coming back
  // hides it, and leaving again pops it up anew.
  if (is_right_drag) {
    if (outside) {
      if (!drag_window->shown) drag_window->popup(pressed, press_row);
      drag_window->move(x, y);
    } else if (drag_window->shown) {
      drag_window->hide();
    }
  } else if (outside && !is_drag_source) {
    start_ole_drag(pressed);
  }
}

void tree_view_t::on_button_down(UINT message, int x, int y) {
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  // A press elsewhere is not remembered and takes no capture, so it can start neither a click nor
  // a drag.
  if (hit == hit_label || hit == hit_triangle || hit == hit_pin) {
    press_hit = hit;
    press_row = row;
    press_x = x;
    press_y = y;
    ::SetCapture(handle.get());
  }
  // Cancelling needs no clearing of fields here: losing the capture brings WM_CAPTURECHANGED,
  // whose case resets the press and is_right_drag.
  if (message == WM_RBUTTONDOWN) {
    is_right_drag = true;
  } else if (is_right_drag) {
    // The left button cancels a right-button drag.
    if (drag_window->shown) drag_window->hide();
    ::ReleaseCapture();
  }
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void tree_view_t::on_button_up(UINT message, int x, int y) {
  // The press is copied first, since the fields are cleared below and again by the
  // WM_CAPTURECHANGED that ReleaseCapture sends.
  const int pressed_hit = press_hit, pressed_row = press_row;
  press_hit = hit_none;
  press_row = -1;
  is_right_drag = is_drag_source = false;
  ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  // A click counts only when the left button is released on the same part of the same row:
  // pressing the triangle of row 4 and releasing on that of row 5 does nothing.
  if (message == WM_LBUTTONUP && pressed_hit != hit_none && hit == pressed_hit && row == pressed_row && row >= 0) {
    item_t* item = disp_list[static_cast<size_t>(row)];
    if (hit == hit_triangle) {
      toggle_async(item);
    } else if (hit == hit_label) {
      start_open(is_ctrl_down() ? tw->mw->clone() : tw->mw, item->path, default_opener());
    } else if (hit == hit_pin) {
      toggle_pin_async(item);
    }
  }
  if (drag_window->shown) {
    // A right-button drag ended outside the tree: the folder opens in a window of its own there. When
    // no new window can be had, nothing opens.
    drag_window->hide();
    if (pane_host_t* w = tw->mw->clone()) {
      POINT at = {x, y};
      ::ClientToScreen(handle.get(), &at);
      // The new window keeps its width and height; just its corner moves to the release point.
      RECT place;
      ::GetWindowRect(w->get_handle(), &place);
      ::MoveWindow(w->get_handle(), at.x, at.y, place.right - place.left, place.bottom - place.top, TRUE);
      ::ShowWindow(w->get_handle(), SW_SHOW);
      ::UpdateWindow(w->get_handle());
      start_open(w, drag_window->item->path, default_opener());
    }
  }
}

// A case that returns has answered the message in full; one that breaks still passes it to
// default_message at the end.
LRESULT tree_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // A press always takes the keyboard focus (it activates the window anyway); a move or a wheel turn only
  // within the active window, so that the pointer passing over the tree takes no keys from another window
  // of the program, such as the settings window just opened in front of it.
  if (is_mouse_input(message) && message != WM_LBUTTONUP && message != WM_RBUTTONUP &&
      ::IsWindowVisible(handle.get())) {
    if (message == WM_MOUSEMOVE || message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL)
      set_focus_t::set_focus_within_active(handle.get());
    else
      set_focus_t::set_focus(handle.get());
  }
  // The signed macros matter: with the mouse captured, or on a monitor left of the primary one,
  // coordinates can be negative. Wheel and context menu messages carry screen points, the button
  // and move messages client points.
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_MOUSEACTIVATE: {
      // In an inactive main window, a press on a label is handled here without activating it, so a
      // folder can be dragged out of a window in the background. MA_NOACTIVATEANDEAT discards the
      // press itself, which is why on_button_down is called by hand.
      if (is_main_window_active(tw->mw)) break;
      // WM_MOUSEACTIVATE carries no cursor position in lparam, so it is asked for.
      POINT p;
      ::GetCursorPos(&p);
      ::ScreenToClient(handle.get(), &p);
      int row = -1;
      const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
      if (hit_test(p.x, p.y, &row) == hit_label && (::GetKeyState(primary) & 0x8000)) {
        on_button_down(WM_LBUTTONDOWN, p.x, p.y);
        return MA_NOACTIVATEANDEAT;
      }
      break;
    }
    case WM_CONTEXTMENU: {
      POINT p = {x, y};
      ::ScreenToClient(handle.get(), &p);
      int row = -1;
      if (hit_test(p.x, p.y, &row) == hit_label && row >= 0 && is_main_window_active(tw->mw)) {
        // The menu gets a copy, so the path stays valid even if the tree is listed anew while the
        // menu is open.
        path_t path = disp_list[static_cast<size_t>(row)]->path;
        tw->mw->show_tree_item_context_menu(&path);
      }
      // Returning here keeps the default handling from passing the message on to the parent
      // window.
      return 0;
    }
    case WM_SIZE:
      back_dc.resize(std::max<int>(LOWORD(lparam), 1), std::max<int>(HIWORD(lparam), 1));
      update_scroll_range();
      break;
    case WM_PAINT:
      paint();
      return 0;
    case WM_KEYDOWN:
      on_key_down(wparam, lparam);
      break;
    case icon_timer_message:
      on_icon_timer_message(handle.get(), message, wparam, lparam);
      return 0;
    case WM_TIMER:
      // A window timer repeats until killed, so it is killed before the updates are handed over,
      // and one arming gives one run.
      if (wparam == update_timer) {
        ::KillTimer(handle.get(), update_timer);
        a_sync(exclusive_kind, true) << [this] { run_updates(); };
        return 0;
      }
      // The icon threads only store their results in the items; this repaint is what brings them
      // to the screen.
      for (UINT_PTR id : icon_timers)
        if (wparam == id) ::InvalidateRect(handle.get(), nullptr, TRUE);
      break;
    case WM_GESTURE:
      scrollbar_t::on_pan_gesture(message, wparam, lparam, pan_start, pan_start_pos, tw->h_scrollbar.get(),
                                  tw->v_scrollbar.get(), 40);
      break;
    case WM_MOUSEMOVE:
      on_mouse_move(x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      on_button_down(message, x, y);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      on_button_up(message, x, y);
      break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      on_wheel(message == WM_MOUSEHWHEEL, GET_WHEEL_DELTA_WPARAM(wparam));
      break;
    case WM_CAPTURECHANGED:
      // A release after the capture is lost must not count as a click. The drag window is left as
      // it is, because on_button_up still checks whether it is shown after its own ReleaseCapture.
      press_hit = hit_none;
      press_row = -1;
      is_right_drag = false;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSELEAVE:
      hover_hit = hit_none;
      hover_row = -1;
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case pins_changed_message:
      {
        // Cleared first: paths that pool threads bring while the pins are marked post anew.
        lock_t lock(cs_t::inst());
        pin_update_posted = 0;
      }
      // Called after the inner block has let the lock go.
      update_pin();
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
