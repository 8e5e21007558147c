// The image-viewer pane: its parts, their layout, the options it records and reads back, and which
// clicks it leaves to the click shortcuts. UI thread.
#include "viewer/pane/viewer_window.h"

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "viewer/pane/viewer_frame_math.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/wait_window.h"

namespace g_t {

// Assembles the viewer pane from its menus, address bar, tool strip and image view, and keeps them
// in step. The checks in the menu bar are the shared state: commands arrive as WM_COMMAND, and
// update_ui carries the checks on to the context menu and the strip. The menus are built first
// because the strip and the view reach them through the pane. reinit plays the stored options
// back, mostly as commands, while record_options and update_config_params write them to the
// settings. Sizes flow from on_wm_size, which stacks strip, address bar and view from top to
// bottom.
viewer_window_t::viewer_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  create_child(L"viewer_window_t", mw->get_handle(), options);
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  build_menus();
  address_window_t::owner_t owner;
  owner.viewer = true;
  owner.window = handle.get();
  owner.show_path = [this](path_t* path, int mode, path_t* focus) { set_path_async(path, mode, false, focus); };
  owner.opened_text = [this] { return std::wstring(view->opened.path.c_str()); };
  address_window = std::make_unique<address_window_t>(mw, handle.get(), std::move(owner));
  tool = std::make_unique<viewer_tool_window_t>(this);
  view = std::make_unique<viewer_view_t>(this);
  for (HWND part : {tool->hwnd(), address_window->hwnd(), view->hwnd()}) ::ShowWindow(part, SW_SHOW);
  update_ui();
}

viewer_window_t::~viewer_window_t() {
  // Must come first: it reads the strip's buttons and the menu checks, which are freed below.
  record_options();
  view.reset();
  tool.reset();
  menubar.reset();
  // The bookmark submenu hangs in the context menu only while it has rows: freed on its own.
  add_fixed_popup_items();
  popup.reset();
  delete bookmark_popup;
  statusbar.reset();
  address_window.reset();
  // The pane's window goes last, after the parts that live inside it.
  destroy();
}

void viewer_window_t::set_path_async(path_t* path, viewer_sp_mode_t mode, bool, path_t* focus) {
  // The path is dereferenced, so it must not be null. The unnamed flag is not used; the view gets
  // true whatever the caller passes.
  view->set_path_async(*path, mode, true, focus, 0);
}

void viewer_window_t::set_paths_async(path_t** paths, int count) { view->set_paths_async(paths, count); }

void viewer_window_t::active() { view->active(); }

void viewer_window_t::unactive() { view->unactive(); }

int viewer_window_t::check_of(int id) const {
  const popupmenu_t::item_t* item = menubar->get_pm_item(id);
  // An id without a menu row reads as 0, the same as an unchecked one.
  return item ? item->state : 0;
}

void viewer_window_t::set_check(int id, int state) {
  // Changes only the stored check; the context menu and the strip follow at the next update_ui.
  if (popupmenu_t::item_t* item = menubar->get_pm_item(id)) item->state = state;
}

int viewer_window_t::toggle_check(int id) {
  // Any state other than 1 counts as off and becomes 1.
  const int now = check_of(id) == 1 ? 0 : 1;
  set_check(id, now);
  return now;
}

int viewer_window_t::get_filter_sharp() const {
  // Gives 0 for none, 1 for weak and 2 for strong, the values reinit reads back. Strong wins if
  // both are checked.
  if (check_of(v_sharp_weak) == 0 && check_of(v_sharp_strong) == 0) return 0;
  return check_of(v_sharp_strong) == 1 ? 2 : 1;
}

void viewer_window_t::reinit() {
  view->reinit();
  address_window->reinit();
  struct {
    int viewer_zoom, viewer_fit_zoom, viewer_fit, viewer_big_fit, viewer_d_and_d, viewer_cover_one_page,
        viewer_div_page, viewer_page_mode, viewer_right_to_left, viewer_filter_sharp;
  } stored;
  // The values are copied out so that the settings lock is free again before the commands below
  // run their handlers.
  config_params_t::inst()->with_lock([&stored](const config_params_t& c) {
    stored = {c.viewer_zoom,    c.viewer_fit_zoom,       c.viewer_fit,      c.viewer_big_fit,
              c.viewer_d_and_d, c.viewer_cover_one_page, c.viewer_div_page, c.viewer_page_mode,
              c.viewer_right_to_left, c.viewer_filter_sharp};
  });
  // Both indices are set before the fit command goes out, since that command applies the slider's
  // level.
  zoom_index = stored.viewer_zoom;
  fit_zoom_index = stored.viewer_fit_zoom;
  // SendMessage returns only after the command has been handled, so each later comparison sees the
  // checks as the earlier commands left them.
  auto send = [this](int id) { ::SendMessageW(handle.get(), WM_COMMAND, static_cast<WPARAM>(id), 0); };
  // Sent twice when the check already stands where it was stored, so that its effects (the slider's
  // size and level) are applied all the same.
  if (stored.viewer_fit == check_of(v_fit_for_window)) send(v_fit_for_window);
  // With 1 stored and the check already on, the first send turns it off and this one turns it on
  // again. With the check off, this one alone does it.
  send(v_fit_for_window);
  // These commands toggle: a pane used before may have them on, so each is sent only when its check
  // differs from the stored value.
  const std::pair<int, int> toggles[] = {{v_big_fit, stored.viewer_big_fit},
                                          {v_d_and_d, stored.viewer_d_and_d},
                                          {v_cover_one_page, stored.viewer_cover_one_page},
                                          {v_div_page, stored.viewer_div_page}};
  // Both sides are compared as on or off, so running reinit again sends nothing for options that
  // already match.
  for (const auto& [id, value] : toggles)
    if ((check_of(id) == 1) != (value != 0)) send(id);
  // These commands pick a mode instead of toggling, so they need no comparison. A stored value
  // outside 0 to 2 leaves the mode as it is.
  switch (stored.viewer_page_mode) {
    case 0: send(v_one_page); break;
    case 1: send(v_two_pages); break;
    case 2: send(v_auto_page); break;
  }
  if (stored.viewer_right_to_left == 1) send(v_right_to_left);
  else if (stored.viewer_right_to_left == 0) send(v_left_to_right);
  // The checks are written directly, and always as a pair, so that weak and strong are never both
  // on. The update_ui call at the end makes them visible.
  switch (stored.viewer_filter_sharp) {
    case 0: set_check(v_sharp_weak, 0), set_check(v_sharp_strong, 0); break;
    case 1: set_check(v_sharp_weak, 1), set_check(v_sharp_strong, 0); break;
    case 2: set_check(v_sharp_weak, 0), set_check(v_sharp_strong, 1); break;
  }
  update_ui();
}

void viewer_window_t::record_options() {
  const int page_mode = tool->get_page_mode();
  // Stored as 0 for single, 1 for spread and 2 for auto, the numbers reinit switches on; the
  // command ids themselves are not saved.
  const int stored_mode = page_mode == page_mode_single ? 0 : page_mode == page_mode_spread ? 1 : 2;
  const toolbar_t::item_t* fit = tool->get_tl_item(v_fit_for_window);
  const int fit_state = fit ? fit->state : 0;
  const int big = check_of(v_big_fit), dnd = check_of(v_d_and_d), cover = check_of(v_cover_one_page);
  const int rtl = tool->is_right_to_left() ? 1 : 0, sharp = get_filter_sharp();
  // Everything is read from the controls beforehand, so the lock covers only the assignments. The
  // page division option is not written here but in update_config_params.
  config_params_t::inst()->with_lock([&](config_params_t& c) {
    c.viewer_zoom = zoom_index;
    c.viewer_fit_zoom = fit_zoom_index;
    c.viewer_fit = fit_state;
    c.viewer_big_fit = big;
    c.viewer_d_and_d = dnd;
    c.viewer_cover_one_page = cover;
    c.viewer_page_mode = stored_mode;
    c.viewer_right_to_left = rtl;
    c.viewer_filter_sharp = sharp;
  });
}

void viewer_window_t::update_config_params() {
  const toolbar_t::item_t* one = tool->get_tl_item(v_one_page);
  const toolbar_t::item_t* two = tool->get_tl_item(v_two_pages);
  const toolbar_t::item_t* fit = tool->get_tl_item(v_fit_for_window);
  // Same numbers as in record_options: 0 single, 1 spread, 2 auto. A missing button counts as not
  // pressed.
  const int page_mode = one && one->state == 1 ? 0 : two && two->state == 1 ? 1 : 2;
  const int fit_on = fit && fit->state != 0 ? 1 : 0;
  const int rtl = check_of(v_right_to_left) != 0 ? 1 : 0, divide = check_of(v_div_page) != 0 ? 1 : 0;
  // The cover option comes from its own item and the big fit from its own: recording one into the
  // other would turn the cover option into the big fit's value on every page turn.
  const int cover = check_of(v_cover_one_page), big = check_of(v_big_fit);
  // Leaves the drag and drop and sharpness options alone; record_options stores those.
  config_params_t::inst()->with_lock([&](config_params_t& c) {
    c.viewer_zoom = zoom_index;
    c.viewer_fit_zoom = fit_zoom_index;
    c.viewer_fit = fit_on;
    c.viewer_page_mode = page_mode;
    c.viewer_right_to_left = rtl;
    c.viewer_div_page = divide;
    c.viewer_cover_one_page = cover;
    c.viewer_big_fit = big;
  });
}

void viewer_window_t::reset() {
  // Records before anything is cleared; after the resets below, the zoom indices would be stored
  // as 3 whatever the user had chosen.
  record_options();
  view->reset();
  tool->reset();
  statusbar->reset();
  address_window->reset();
  menubar->reset();
  popup->reset();
  bookmark_popup->reset();
  bookmark_menu->reset();
  // Position 3 is 100% in both zoom tables.
  zoom_index = fit_zoom_index = 3;
}

void viewer_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  tool->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  popup->change_dpi(new_dpi);
  address_window->change_dpi(new_dpi);
  // Runs after every part has the new DPI, because the heights of the strip and the address bar
  // decide where the view starts.
  layout();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_window_t::update_ui() {
  // No refresh at all while the view's timer is armed, not even of the checks.
  if (view && view->timer && view->timer->armed) return;
  // Layout 3 counts as full screen. The check is set before the context menu and the strip are
  // updated from the menu bar.
  set_check(v_fullscreen, mw->get_layout() == 3 ? 1 : 0);
  popup->update(menubar.get());
  // The parts are tested because the menus exist before them while the pane is being built.
  if (tool) tool->update_ui();
  if (address_window) address_window->update_ui();
  if (view) view->update_status_bar();
}

void viewer_window_t::update_shortcut() {
  menubar->update_shortcut();
  popup->update_shortcut();
}

bool viewer_window_t::is_accept_click_shortcut(HWND window, UINT message, WPARAM, LPARAM lparam) {
  click_place_t place;
  place.pane_visible = ::IsWindowVisible(handle.get()) != FALSE;
  // With the pane hidden the answer is yes at once, and no position is measured.
  if (!place.pane_visible) return true;
  // The casts keep the sign: a click 10 pixels left of the window's edge arrives as 65526 in the
  // low word and becomes -10.
  POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  // Wheel messages carry screen coordinates, other mouse messages those of their window. So the
  // wheel case takes the cursor's position and the rest are converted.
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
    ::GetCursorPos(&p);
  } else {
    ::ClientToScreen(window, &p);
  }
  POINT in_pane = p;
  ::ScreenToClient(handle.get(), &in_pane);
  RECT pane;
  ::GetClientRect(handle.get(), &pane);
  place.in_pane = ::PtInRect(&pane, in_pane) != FALSE;
  place.on_view = window == view->hwnd();
  // The test against the view uses where the cursor is now, in the view's own coordinates, and not
  // the point from the message.
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(view->hwnd(), &cursor);
  RECT measured;
  {
    // The four values are copied under the view's lock so that they belong to one measurement.
    lock_t l(view->lock);
    measured = {view->client_left, view->client_top, view->client_left + view->client_width,
                view->client_top + view->client_height};
  }
  place.in_view_rect = ::PtInRect(&measured, cursor) != FALSE;
  return click_shortcut_answer(place, message);
}

void viewer_window_t::layout() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // The arguments are only a matter of form: on_wm_size ignores them and reads the client area
  // itself.
  on_wm_size(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void viewer_window_t::on_wm_size(UINT, WPARAM, LPARAM) {
  // While the full-screen strips hold the parts, the frame places them.
  if (::GetParent(view->hwnd()) != handle.get()) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int w = client.right, h = client.bottom;
  // The strip may wrap into more rows on a narrow pane, so its height is worked out from the width
  // first. A strip of 30 and an address bar of 24 put the view at 54.
  const int tool_h = tool->calc_height(w), address_h = address_window->get_height(), top = tool_h + address_h;
  ::MoveWindow(tool->hwnd(), 0, 0, w, tool_h, TRUE);
  ::MoveWindow(address_window->hwnd(), 0, tool_h, w, address_h, TRUE);
  // The view's height stops at 0 when the pane is lower than the two bars: with a height of 40 and
  // top at 54 the rectangle is empty, not negative.
  RECT r = {0, top, w, top + (h > top ? h - top : 0)};
  // While the user drags the frame, the view keeps the proportions it last measured, for example
  // 1.5 for 1200 by 800. The ratio stays 0 if the view has no height yet, which avoids a division
  // by zero.
  if (mw->is_in_size_move()) {
    double ratio = 0;
    {
      lock_t l(view->lock);
      if (view->client_height > 0) ratio = static_cast<double>(view->client_width) / view->client_height;
    }
    r = keep_ratio_rect(0, top, w, r.bottom - top, ratio);
  }
  ::MoveWindow(view->hwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  view->update_is_next_div();
}

LRESULT viewer_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      on_wm_size(message, wparam, lparam);
      break;
    case WM_PAINT:
      paint_black();
      return 0;
    case WM_COMMAND:
      // A command that arrives while the context menu is open is dropped, without a refresh.
      if (popup->hwnd()) break;
      // The command id is in the low word; the high word can carry a notification code.
      on_command(LOWORD(wparam));
      return 1;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
