// A main window's layouts (file list, viewer or player in the centre, each windowed or full screen), its
// pin buttons and pin commands, and full screen. UI thread.
#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/splitters.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "ui/device/step.h"
#include "ui/widgets/frame/pin_button.h"

namespace g_t {

namespace {

void show(HWND window, bool visible) { ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE); }

}  // namespace

// The player layouts share the file list's tree; only layouts 2 and 3 use the one bound to the
// viewer.
tree_window_t* main_window_t::get_tree_window() const {
  return layout == 2 || layout == 3 ? v_tree_window.get() : f_tree_window.get();
}

menubar_t* main_window_t::get_menubar() const {
  // A layout number is twice the kind, plus one for full screen. Layout 3 gives 3 / 2 = 1, the
  // viewer, and its low bit is set. Kind 0 falls through to the file list.
  switch (layout / 2) {
    case 1: return viewer_window->menubar.get();
    case 2: return player_window->menubar.get();
  }
  return filelist_window->menubar.get();
}

statusbar_t* main_window_t::get_statusbar() const {
  switch (layout / 2) {
    case 1: return viewer_window->statusbar.get();
    case 2: return player_window->statusbar.get();
  }
  return filelist_window->statusbar.get();
}

int main_window_t::get_statusbar_height() const { return get_statusbar()->calc_height(); }

// The player, kind 2, needs no call here or in activate_pane.
void main_window_t::deactivate_pane(int kind) {
  if (kind == 0) filelist_window->unactive();
  if (kind == 1) viewer_window->unactive();
}

void main_window_t::activate_pane(int kind) {
  if (kind == 0) filelist_window->active();
  if (kind == 1) viewer_window->active();
}

// Moves the window from one layout to another: the old pane and full screen are left first, then
// lent parts go home, then the new layout's parts are placed and shown. Sizes, focus, title and
// the next spare follow only for a window in use.
void main_window_t::change_layout(int new_layout) {
  TRACE_ENTER();
  wid_scope_t scope(id);
  // The flag lets the first call through even if it asks for the layout already stored, since
  // nothing has been shown or hidden for it yet.
  if (layout_applied && new_layout == layout) return;
  layout_applied = true;
  // Read before any pane is hidden, because hiding the focused window would lose track of where
  // the keyboard was.
  HWND focus = ::GetFocus();
  // A pane that is flying out goes back to its place before the panes are rearranged.
  popup->hide(nullptr);
  const int old_layout = layout, old_kind = old_layout / 2, new_kind = new_layout / 2;
  if (old_kind != new_kind) deactivate_pane(old_kind);
  // The low bit tells full screen. Going from 3 to 0 leaves it and from 0 to 3 enters it, while
  // from 3 to 5 neither branch runs and the frame keeps its style and size.
  if ((old_layout & 1) && !(new_layout & 1)) {
    // Set before the call, because fullscreen() ends with send_size(), which should find the new
    // layout and not the old one.
    layout = new_layout;
    fullscreen(false);
  } else if (!(old_layout & 1) && (new_layout & 1)) {
    layout = new_layout;
    fullscreen(true);
  }
  layout = new_layout;
  if (old_kind != new_kind) activate_pane(new_kind);

  tree_pin->pinned = layouts[layout].tree_pin;
  playlist_pin->pinned = layouts[layout].playlist_pin;
  // These two buttons mirror the kind and are not stored per layout. With the file list in the
  // centre both are up.
  viewer_pin->pinned = new_kind == 1;
  player_pin->pinned = new_kind == 2;
  // Needed even when going from 3 to 5: the viewer and the player lend different parts, so the
  // first set must be back in its pane before the second is taken out.
  if (old_layout == 3 || old_layout == 5) restore_bare_parts();
  show(viewer_pin->hwnd(), true);
  show(player_pin->hwnd(), true);
  if (layout == 3 || layout == 5) {
    lend_bare_parts(layout);
  } else {
    show(tree_pin->hwnd(), true);
    show(playlist_pin->hwnd(), true);
  }
  apply_tree_pin();
  apply_playlist_pin();
  show_layout_panes(layout);
  // A spare stops here with its panes arranged. Focus, title and opening a path wait until it is
  // in use.
  if (window_state != state_in_use) return;

  PROG(send_size());
  PROG(update_ui());
  // Comes after the panes are shown and sized, as the choice depends on what is visible now.
  restore_focus(focus);
  for (HWND window : {filelist_window->hwnd(), playlist_window->hwnd(), get_tree_window()->hwnd(), handle.get()})
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);

  // Happens when the window has so far shown only other kinds. The opening is left to a fiber, so
  // this call does not wait for it.
  if (new_kind == 0 && filelist_window->view->is_empty()) {
    main_window_t* self = this;
    a_sync(1, false) << [self] {
      path_t root;
      if (filesys_t::inst()->make_path(root, L"")) self->open_filer_path_async(&root);
    };
  }
  if (new_kind == 0) set_window_text(&filelist_window->address_window->path);
  if (new_kind == 1) set_window_text(&viewer_window->address_window->path);
  if (new_kind == 2) {
    path_t& playing = player_window->view->path;
    // With nothing loaded in the player, a null pointer is passed instead of an empty path.
    set_window_text(playing.path.size() == 0 ? nullptr : &playing);
    // Put off until a window first shows the player, and skipped afterwards through the flag.
    if (!player_window->view->audio_outputs_done) player_window->view->init_audio_outputs(nullptr);
  }
  // Kept for the end because preload runs the first build step right away, and that should not
  // come between the steps of this change.
  preload();
}

// Undoes lend_bare_parts for the viewer and the player alike, so it does not have to know which of
// the two layouts is being left. Bars and pins go back to the frame, views and tools to their own
// pane.
void main_window_t::restore_bare_parts() {
  HWND frame = handle.get();
  ::SetParent(viewer_window->menubar->hwnd(), frame);
  ::SetParent(player_window->menubar->hwnd(), frame);
  ::SetParent(viewer_window->statusbar->hwnd(), frame);
  ::SetParent(player_window->statusbar->hwnd(), frame);
  ::SetParent(viewer_pin->hwnd(), frame);
  ::SetParent(player_pin->hwnd(), frame);
  for (HWND part : {viewer_window->view->hwnd(), viewer_window->tool->hwnd(), viewer_window->address_window->hwnd()})
    ::SetParent(part, viewer_window->hwnd());
  for (HWND part : {player_window->view->hwnd(), player_window->tool->hwnd()}) ::SetParent(part, player_window->hwnd());
  // lend_bare_parts hid the view that was not in use. From here on the pane's own window decides
  // what is seen, so both views are switched on again.
  show(viewer_window->view->hwnd(), true);
  show(player_window->view->hwnd(), true);
  // The returned parts still have their full-screen positions, so each pane arranges its children
  // again.
  viewer_window->layout();
  player_window->layout();
}

// Takes the viewer or player apart for full screen: the view becomes a direct child of the frame,
// and the bars go to the top and bottom strips. Needs the parts in their normal places, so
// restore_bare_parts has to run first if another bare layout was on show.
void main_window_t::lend_bare_parts(int bare_layout) {
  for (HWND hidden : {tree_pin->hwnd(), playlist_pin->hwnd(), f_tree_window->hwnd(), v_tree_window->hwnd(),
                      playlist_window->hwnd()})
    show(hidden, false);
  HWND top = top_wnd.get(), bottom = bottom_wnd.get();
  ::SetParent(viewer_window->menubar->hwnd(), top);
  ::SetParent(player_window->menubar->hwnd(), top);
  ::SetParent(viewer_pin->hwnd(), bottom);
  ::SetParent(player_pin->hwnd(), bottom);
  ::SetParent(viewer_window->statusbar->hwnd(), bottom);
  ::SetParent(player_window->statusbar->hwnd(), bottom);
  // Menu bars, status bars and pins of both panes have moved by now; only the view and its tools
  // depend on which pane is shown.
  const bool viewer = bare_layout == 3;
  if (viewer) {
    ::SetParent(viewer_window->view->hwnd(), handle.get());
    ::SetParent(viewer_window->tool->hwnd(), top);
    ::SetParent(viewer_window->address_window->hwnd(), top);
  } else {
    ::SetParent(player_window->view->hwnd(), handle.get());
    ::SetParent(player_window->tool->hwnd(), bottom);
  }
  // Both panes' bars now share the same strips, so those of the pane not on show have to be
  // hidden.
  show(viewer_window->menubar->hwnd(), viewer);
  show(player_window->menubar->hwnd(), !viewer);
  show(filelist_window->menubar->hwnd(), false);
  show(viewer_window->statusbar->hwnd(), viewer);
  show(player_window->statusbar->hwnd(), !viewer);
  show(filelist_window->statusbar->hwnd(), false);
  show(filelist_window->hwnd(), false);
  show(viewer_window->view->hwnd(), viewer);
  show(player_window->view->hwnd(), !viewer);
  show(v_splitter1->hwnd(), false);
  show(v_splitter2->hwnd(), false);
}

// At most one tree is on show. Without the pin both trees and the splitter are hidden; with it,
// the tree of this layout is refreshed before it appears and the other one goes first.
void main_window_t::apply_tree_pin() {
  const bool viewer_tree = layout == 2 || layout == 3;
  if (!layouts[layout].tree_pin) {
    for (HWND hidden : {v_splitter1->hwnd(), f_tree_window->hwnd(), v_tree_window->hwnd()}) show(hidden, false);
    return;
  }
  show(v_splitter1->hwnd(), true);
  tree_window_t* shown = viewer_tree ? v_tree_window.get() : f_tree_window.get();
  tree_window_t* hidden = viewer_tree ? f_tree_window.get() : v_tree_window.get();
  shown->reinit();
  show(hidden->hwnd(), false);
  show(shown->hwnd(), true);
}

void main_window_t::apply_playlist_pin() {
  const bool pinned = layouts[layout].playlist_pin;
  // Refreshed only when it is about to be shown.
  if (pinned) playlist_window->reinit();
  show(v_splitter2->hwnd(), pinned);
  show(playlist_window->hwnd(), pinned);
}

void main_window_t::show_layout_panes(int for_layout) {
  // In these two layouts the view is a child of the frame, so the pane windows have nothing to
  // show. Layout 1 is not among them: the full-screen file list still lives in its own pane.
  if (for_layout == 3 || for_layout == 5) {
    for (HWND pane : {filelist_window->hwnd(), viewer_window->hwnd(), player_window->hwnd()}) show(pane, false);
    return;
  }
  const int kind = for_layout / 2;
  show(filelist_window->menubar->hwnd(), kind == 0);
  show(viewer_window->menubar->hwnd(), kind == 1);
  show(player_window->menubar->hwnd(), kind == 2);
  show(filelist_window->statusbar->hwnd(), kind == 0);
  show(viewer_window->statusbar->hwnd(), kind == 1);
  show(player_window->statusbar->hwnd(), kind == 2);
  show(filelist_window->hwnd(), kind == 0);
  show(viewer_window->hwnd(), kind == 1);
  show(player_window->hwnd(), kind == 2);
}

void main_window_t::restore_focus(HWND focus) {
  // Only while the new layout still shows it: the full-screen layouts hide the side panes, and the
  // focus left in a hidden one would keep every key from the bindings of the pane on show.
  const bool side_view = focus == playlist_window->view->hwnd() || focus == f_tree_window->view->hwnd() ||
                         focus == v_tree_window->view->hwnd();
  // If the test fails, the focus goes to the centre view of the current layout. Going from 2 to 3
  // with the focus in the tree, for example, ends in the viewer.
  if (side_view && ::IsWindowVisible(focus)) {
    set_focus_t::set_focus(focus);
    return;
  }
  HWND views[] = {filelist_window->view->hwnd(), viewer_window->view->hwnd(), player_window->view->hwnd()};
  set_focus_t::set_focus(views[layout / 2]);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void main_window_t::fullscreen(bool on) {
  TRACE_ENTER();
  HWND frame = handle.get();
  // A hidden window (a spare leaving full screen) stays hidden.
  const bool visible = ::IsWindowVisible(frame) != FALSE;
  // SWP_FRAMECHANGED is what makes Windows apply a style set with SetWindowLongPtrW. The first
  // SetWindowPos in each branch does only that, and the second one sets the rectangle.
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
  if (visible) flags |= SWP_SHOWWINDOW;
  if (on) {
    WINDOWPLACEMENT placement = {sizeof placement};
    ::GetWindowPlacement(frame, &placement);
    // The normal position and not the current rectangle: for a maximized window this is the size
    // it returns to when restored. It must be read before the style changes.
    normal_rect = placement.rcNormalPosition;
    normal_show = static_cast<int>(placement.showCmd);
    ::SetWindowLongPtrW(frame, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0));
    ::SetWindowPos(frame, nullptr, 0, 0, 0, 0, flags);
    MONITORINFO info = {sizeof info};
    ::GetMonitorInfoW(::MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &info);
    // rcMonitor includes the taskbar's area, unlike rcWork. A second monitor spanning 1920 to 3840
    // gives left 1920 and width 1920.
    const RECT& m = info.rcMonitor;
    ::SetWindowPos(frame, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ::SetWindowLongPtrW(frame, GWL_STYLE, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0));
    ::SetWindowPos(frame, nullptr, 0, 0, 0, 0, flags);
    const RECT& r = normal_rect;
    ::SetWindowPos(frame, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  send_size();
  // Maximized only after the normal rectangle is back, so that a later restore returns to
  // normal_rect and not to the full-screen size.
  if (!on && normal_show == SW_SHOWMAXIMIZED) ::ShowWindow(frame, SW_SHOWMAXIMIZED);
}

// On a click the button's pinned flag already holds the new state, so it is read here and not
// flipped; toggle_pin, which has no click behind it, flips the flag itself.
void main_window_t::on_pin_command(WPARAM code, pin_button_t* pin) {
  TRACE_ENTER();
  if (code == pin_hover_command) {
    show_pin_flyout(pin);
    return;
  }
  if (code != pin_click_command) return;
  if (pin == tree_pin.get() || pin == playlist_pin.get()) {
    const bool tree = pin == tree_pin.get();
    // The pane that was flying out stays where it is.
    popup->hide(tree ? get_tree_window()->hwnd() : playlist_window->hwnd());
    // Both flags are copied although one button was clicked; the other simply keeps its value.
    layouts[layout].tree_pin = tree_pin->pinned;
    layouts[layout].playlist_pin = playlist_pin->pinned;
    if (tree)
      apply_tree_pin();
    else
      apply_playlist_pin();
  } else {
    popup->hide(nullptr);
    const int kind = pin == viewer_pin.get() ? 1 : 2;
    // A raised viewer or player button leads back to the file list. change_layout sets both
    // buttons again, so pressing one releases the other.
    change_layout(pin->pinned ? layout_of_kind(layout, kind) : layout_of_kind(layout, 0));
  }
  send_size();
  update_config_params();
  update_ui();
}

void main_window_t::show_pin_flyout(pin_button_t* pin) {
  // Stays null for the viewer and player buttons and for a pane that is already pinned, and then
  // nothing flies out.
  HWND pane = nullptr;
  int side = popup_edge_right;
  if (pin == tree_pin.get() && !tree_pin->pinned) {
    pane = get_tree_window()->hwnd();
  } else if (pin == playlist_pin.get() && !playlist_pin->pinned) {
    pane = playlist_window->hwnd();
    side = popup_edge_left;
  }
  // Hovering again over the button of a pane that is already out must not restart it.
  if (!pane || popup->child == pane) return;
  popup->hide(nullptr);
  if (pin == tree_pin.get())
    get_tree_window()->reinit();
  else
    playlist_window->reinit();
  // The pane keeps the size it has: a rectangle from 100 to 350 across, for example, is passed on
  // as left 100 and width 250.
  RECT r;
  ::GetWindowRect(pane, &r);
  popup->popup(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, side);
}

void main_window_t::toggle_pin(int command) {
  TRACE_ENTER();
  // The bare full-screen layouts show neither tree nor playlist, so their pins are left unchanged.
  if (layout == 3 || layout == 5) return;
  const bool tree = command == pin_tree_command;
  pin_button_t* pin = tree ? tree_pin.get() : playlist_pin.get();
  // Set directly and not by a click, so the button has to be told to repaint.
  pin->pinned = !pin->pinned;
  ::InvalidateRect(pin->hwnd(), nullptr, FALSE);
  popup->hide(tree ? get_tree_window()->hwnd() : playlist_window->hwnd());
  if (tree) {
    layouts[layout].tree_pin = pin->pinned;
    apply_tree_pin();
  } else {
    layouts[layout].playlist_pin = pin->pinned;
    apply_playlist_pin();
  }
  // After the pane has been shown or hidden, so that the remaining space is divided by the new
  // state.
  send_size();
  update_ui();
}

}  // namespace g_t
