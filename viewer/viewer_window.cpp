// The image-viewer pane: its parts, the pictures it keeps and its layout. UI thread.
#include "viewer/viewer_window.h"

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "ui/widgets/pane_menus.h"

namespace g_t {

// Assembles the pane from its menu bar, status bar, tool strip, address bar and picture view, and
// passes pane-level calls on to them. The constructor copies the viewer settings from the shared
// configuration under its lock, and set_div_page writes the divide option back. Window messages
// drive the rest: a size change leads to layout(), which stacks the strip, the address bar and the
// view, and commands start history steps or toggle page dividing.
viewer_tool_window_t::viewer_tool_window_t(HWND parent, pane_host_t* mw)
    : filled_window_t(L"viewer_tool_window_t", parent, window_index_of(mw), color_t::face) {
  trackbar = std::make_unique<trackbar_t>(mw, handle.get());
  trackbar->set_size(1);
}

int viewer_tool_window_t::calc_height(int) const { return scale(32); }

// The single-page state wins if both are set; with neither, the mode is automatic.
int viewer_tool_window_t::get_page_mode() const {
  if (single_page_state) return page_mode_single;
  if (spread_state) return page_mode_spread;
  return page_mode_auto;
}

viewer_window_t::viewer_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  // The pane's window has to exist first, because the tool strip, address bar and view are created
  // on its handle.
  create_child(L"viewer_window_t", mw->get_handle());
  menubar = make_pane_menubar(mw);
  statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
  tool = std::make_unique<viewer_tool_window_t>(handle.get(), mw);
  config_params_t::inst()->with_lock([this](const config_params_t& c) {
    div_page_checked = c.viewer_div_page != 0;
    big_fit_checked = c.viewer_big_fit != 0;
    filter_sharp = c.viewer_filter_sharp;
    tool->fit_state = c.viewer_fit != 0 ? 1 : 0;
    // The zoom position has two stored values, one for fitting and one for free zoom, and the fit
    // setting picks which is loaded.
    tool->zoom_pos = c.viewer_fit != 0 ? c.viewer_fit_zoom : c.viewer_zoom;
  });
  address_window_t::owner_t owner;
  owner.viewer = true;
  owner.window = handle.get();
  owner.show_path = [this](path_t* path, int mode, path_t* focus) { set_path_async(path, mode, false, focus); };
  // Reads the view when called, not now, so it must not run before the view is made below.
  owner.opened_text = [this] { return std::wstring(view->opened.path.c_str()); };
  address_window = std::make_unique<address_window_t>(mw, handle.get(), std::move(owner));
  view = std::make_unique<viewer_view_t>(this);
  // The menu bar and status bar are not in this list; they are built on the host rather than on
  // this pane's window.
  for (HWND part : {tool->hwnd(), address_window->hwnd(), view->hwnd()}) ::ShowWindow(part, SW_SHOW);
}

// Parts go in the reverse order of their making and before the pane's own window, since destroying
// a parent window destroys its child windows while the parts would still hold their handles.
viewer_window_t::~viewer_window_t() {
  view.reset();
  address_window.reset();
  tool.reset();
  statusbar.reset();
  menubar.reset();
  destroy();
}

// The unnamed flag is ignored: whatever the caller passes, the view gets true and 0 for its own
// extra arguments.
void viewer_window_t::set_path_async(path_t* path, viewer_sp_mode_t mode, bool, path_t* focus) {
  view->set_path_async(*path, mode, true, focus, 0);
}

void viewer_window_t::set_paths_async(path_t** paths, int count) { view->set_paths_async(paths, count); }

void viewer_window_t::active() { view->active(); }

void viewer_window_t::unactive() { view->unactive(); }

void viewer_window_t::reinit() { view->reinit(); }

// These calls empty the parts and keep the objects, unlike the smart-pointer resets in the
// destructor. The tool strip keeps its state.
void viewer_window_t::reset() {
  view->reset();
  address_window->reset();
  statusbar->reset();
  menubar->reset();
}

void viewer_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  tool->change_dpi(new_dpi);
  tool->trackbar->change_dpi(new_dpi);
  address_window->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  // Comes last, because the heights it asks for depend on the DPI the parts have just been given.
  layout();
}

void viewer_window_t::update_ui() { ::InvalidateRect(handle.get(), nullptr, FALSE); }

// Repaints the view's window rather than the pane's, as the view holds the bookmark marks.
void viewer_window_t::update_bookmark() { ::InvalidateRect(view->hwnd(), nullptr, FALSE); }

// The menus are not built yet: the right button's release has nothing to show.
void viewer_window_t::show_popup() {}

void viewer_window_t::update_shortcut() { menubar->update_shortcut(); }

void viewer_window_t::update_config_params() {}

void viewer_window_t::set_div_page(bool on) {
  div_page_checked = on;
  // Stored before clear_div() is called, which joins the halves only when the option is off.
  config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_div_page = on ? 1 : 0; });
  if (!on) {
    view->clear_div();
  } else {
    // The resized textures show the spread as it was before dividing, so they are dropped ahead of
    // the repaint.
    view->spread_srv[0].reset();
    view->spread_srv[1].reset();
  }
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
}

bool viewer_window_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

void viewer_window_t::layout() {
  // While the full-screen strips hold the parts, the frame places them.
  if (::GetParent(view->hwnd()) != handle.get()) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  int w = client.right, h = client.bottom;
  // With a strip of 32 and an address bar of 28, top is 60, so a client height of 600 leaves the
  // view 540. At a height of 40 the view gets 0 instead of a negative size.
  int tool_h = tool->calc_height(w), address_h = address_window->get_height(), top = tool_h + address_h;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(tool->hwnd(), nullptr, 0, 0, w, tool_h, flags);
  ::SetWindowPos(tool->trackbar->hwnd(), nullptr, 0, 0, w, tool_h, flags);
  ::SetWindowPos(address_window->hwnd(), nullptr, 0, tool_h, w, address_h, flags);
  ::SetWindowPos(view->hwnd(), nullptr, 0, top, w, h > top ? h - top : 0, flags);
}

LRESULT viewer_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    layout();
    return 0;
  }
  // The range test relies on the address bar's command numbers being consecutive from viewer_up to
  // viewer_back.
  if (message == WM_COMMAND && LOWORD(wparam) >= address_window_t::viewer_up &&
      LOWORD(wparam) <= address_window_t::viewer_back) {
    // The history steps and the parent folder, as the address bar keeps them.
    const int command = LOWORD(wparam);
    wid_scope_t scope(wid);
    // The command is captured by value, since the step may run after this message has been
    // answered. The scope above sets the pane's window index while the step is queued.
    a_sync(1, false) << [this, command] {
      if (command == address_window_t::viewer_back) address_window->prev_async();
      else if (command == address_window_t::viewer_forward) address_window->next_async();
      else address_window->up_async();
    };
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == cmd_div_page) {
    set_div_page(!div_page_checked);
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
