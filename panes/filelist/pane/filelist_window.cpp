// The file-list pane: its parts, their construction steps, lifetime and layout. UI thread.
#include "panes/filelist/pane/filelist_window.h"

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "ui/device/step.h"

namespace g_t {

// Builds the pane's parts one by one, places them for the view's mode and passes resets, DPI
// changes and scrolling on to them. The view is made last, and its presence tells on_message that
// sizes can be acted on. The stored slider positions go to both the tool strip and the view, so
// that the two start out alike. Scroll messages move the view, and a command ends with a refresh
// of the check marks. The view's lock is held while its scroll range or thumbnail size is set from
// here.
filelist_window_t::filelist_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  // Set before the parts are made, because the tool strip copies it from its owner.
  wid = window_index_of(mw);
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW;
  PROG_AS("handle.reset( ::CreateWindow( L\"filelist_window_t\", WS_CHILD | WS_CLIPCHILDREN ) )", {
    create_child(L"filelist_window_t", mw->get_handle(), options);
    ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
    ::MoveWindow(handle.get(), 0, 0, 16, 16, FALSE);
  });
  build_menus();
  PROG_AS("statusbar = NEW statusbar_t( mw->handle, mw );", {
    statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
    statusbar->panes.resize(2);
    for (statusbar_t::pane_t& field : statusbar->panes) field.width = 100;
  });
  const config_params_t* config = config_params_t::inst();
  const int mode = config->filelist_mode;
  const bool relative = config->filelist_relative != 0;
  // Both positions index the tool strip's tables, so a stored value outside 0 to 9 is brought into
  // range: 12 becomes 9.
  pos = std::clamp(config->filelist_pos, 0, filelist_tool_window_t::slider_positions - 1);
  r_pos = std::clamp(config->filelist_r_pos, 0, filelist_tool_window_t::slider_positions - 1);
  PROG_AS("tool_window = NEW filelist_tool_window_t( this );",
          tool_window = std::make_unique<filelist_tool_window_t>(this));
  // show_path uses the view, which is made later, so it must not run before construction is over.
  PROG_AS("address_window = NEW address_window_t( this, nullptr );", {
    address_window_t::owner_t owner;
    owner.window = handle.get();
    owner.show_path = [this](path_t* path, int, path_t*) { view->set_path_async(*path, false); };
    address_window = std::make_unique<address_window_t>(mw, handle.get(), std::move(owner));
  });
  PROG_AS("v_scrollbar = NEW scrollbar_t( mw, handle, false );",
          v_scroll = std::make_unique<scrollbar_t>(mw, handle.get(), false));
  PROG_AS("h_scrollbar = NEW scrollbar_t( mw, handle, true );",
          h_scroll = std::make_unique<scrollbar_t>(mw, handle.get(), true));
  PROG_AS("column_window = NEW filelist_column_window_t( this );",
          column_window = std::make_unique<filelist_column_window_t>(this));
  PROG_AS("view = NEW filelist_view_t( this );", {
    view = std::make_unique<filelist_view_t>();
    view->create(mw, this);
    view->get_sort_state = [this](int* column, bool* ascending) { column_window->get_sort_state(column, ascending); };
    view->on_path = [this](const path_t& shown) { address_window->set_path_async(shown); };
  });
  h_scroll->show(false);
  v_scroll->show(false);
  ::ShowWindow(address_window->hwnd(), SW_SHOW);
  ::ShowWindow(view->hwnd(), SW_SHOW);
  PROG_AS("set_mode( filelist_mode );", apply_stored_size(mode, relative));
}

filelist_window_t::~filelist_window_t() {
  // The view goes first because its callbacks use the column header and the address bar. The
  // status bar is a child of the frame, so destroying the pane's window would not take it along.
  view.reset();
  column_window.reset();
  tool_window.reset();
  address_window.reset();
  v_scroll.reset();
  h_scroll.reset();
  statusbar.reset();
  menubar.reset();
  destroy();
}

void filelist_window_t::active() { view->resume_worker_thread(); }

void filelist_window_t::unactive() { view->suspend_worker_thread(); }

void filelist_window_t::reinit() {
  column_window->reinit();
  {
    // Held for the scroll range alone and released before the other parts and the mode are dealt
    // with.
    lock_t hold(view->lock);
    view->update_scroll_range(false);
  }
  address_window->reinit();
  const config_params_t* config = config_params_t::inst();
  pos = std::clamp(config->filelist_pos, 0, filelist_tool_window_t::slider_positions - 1);
  r_pos = std::clamp(config->filelist_r_pos, 0, filelist_tool_window_t::slider_positions - 1);
  v_scroll->show(false);
  h_scroll->show(false);
  const bool relative = config->filelist_relative != 0;
  // Set before the slider is moved, since the tool strip reads a move as a size or a count by this
  // state.
  tool_window->get_tl_item(1033)->state = relative ? 1 : 0;
  tool_window->trackbar->set_pos(relative ? r_pos : pos, true, false);
  set_mode(config->filelist_mode);
}

// Position 3 gives the view thumb_count 7 when relative, else thumb_size 128 with thumb_count -1,
// the mark that no count applies. In the other modes only the button, the slider and the mode are
// set.
void filelist_window_t::apply_stored_size(int mode, bool relative) {
  tool_window->get_tl_item(1033)->state = relative ? 1 : 0;
  tool_window->trackbar->set_pos(relative ? r_pos : pos, true, false);
  set_mode(mode);
  // The view is built at a size of its own: the one the slider shows (the one the user chose last)
  // must reach it too. Only the size is set: the pane is not laid out yet, its first size lays it out.
  if (view->mode != filelist_view_t::icon_mode) return;
  lock_t hold(view->lock);
  if (relative) {
    view->thumb_count = filelist_tool_window_t::counts[r_pos];
    view->update_img_sz();
  } else {
    view->thumb_count = -1;
    view->thumb_size = filelist_tool_window_t::sizes[pos];
  }
}

void filelist_window_t::reset() {
  view->reset();
  column_window->reset_();
  address_window->reset();
  h_scroll->reset();
  v_scroll->reset();
  statusbar->reset();
  menubar->reset();
  // Keeps the next scroll message from taking its direction from a position before the reset.
  last_v_pos = last_h_pos = 0;
}

void filelist_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  v_scroll->change_dpi(new_dpi);
  h_scroll->change_dpi(new_dpi);
  tool_window->change_dpi(new_dpi);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  address_window->change_dpi(new_dpi);
  column_window->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  // Only stored here; the status bar's fields get their new widths in the next on_size.
  status_width = scale(200);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_window_t::set_mode(int mode) {
  // The number can come straight from the settings, so it is limited before the cast: 7 becomes 2.
  view->set_mode(static_cast<filelist_view_t::mode_t>(std::clamp(mode, 0, 2)));
}

void filelist_window_t::set_thumb_size(int size) { view->set_thumb_size(size); }

void filelist_window_t::set_thumb_count(int count) { view->set_thumb_count(count); }

// Goes through the pane's own WM_SIZE, so there is one way to place the parts. SendMessageW
// returns when they are placed; before the view exists it does nothing.
void filelist_window_t::layout() {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  ::SendMessageW(handle.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

// Stacks strip, address bar, header and view from the top. In report mode with W = 800, H = 600, T
// = 30, A = 24, K = 22 and both bars 16 thick, the view starts at 76 and is 784 by 508, and the
// vertical bar is 530 high.
void filelist_window_t::on_size(int W, int H) {
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // A pane smaller than its parts gives negative sizes, which become 0 here.
  auto place = [flags](HWND window, int x, int y, int w, int h, UINT more = 0) {
    ::SetWindowPos(window, nullptr, x, y, std::max(0, w), std::max(0, h), flags | more);
  };
  const int T = tool_window->calc_height(W);
  place(tool_window->hwnd(), 0, 0, W, T);
  const int A = address_window->get_height();
  place(address_window->hwnd(), 0, T, W, A);
  const bool v_shown = v_scroll->visible, h_shown = h_scroll->visible;
  const int V = v_scroll->calc_size(), S = h_scroll->calc_size();
  // The square where the two bars meet, left free by both; WM_PAINT fills it.
  const int C = v_shown && h_shown ? S : 0;
  place(v_scroll->hwnd(), W - V, T + A, V, H - C - T - A);
  place(h_scroll->hwnd(), 0, H - S, W - C, S);
  // The header belongs to report mode; the other modes give its rows to the view.
  const bool header = view->mode == filelist_view_t::report_mode;
  const int K = header ? column_window->get_height() : 0;
  const int top = T + A + K;
  const int narrow = v_shown ? W - V : W;
  // List mode makes room only for the horizontal bar, icon mode only for the vertical one, report
  // mode for both. The header is placed in each case, but outside report mode it is hidden and K
  // is 0, so the view moves up.
  switch (view->mode) {
    case filelist_view_t::list_mode:
      place(column_window->hwnd(), 0, T + A, W, K, SWP_HIDEWINDOW);
      place(view->hwnd(), 0, top, W, H - top - (h_shown ? S : 0));
      break;
    case filelist_view_t::report_mode:
      place(column_window->hwnd(), 0, T + A, narrow, K, SWP_SHOWWINDOW);
      place(view->hwnd(), 0, top, narrow, (h_shown ? H - S : H) - top);
      break;
    default:
      place(column_window->hwnd(), 0, T + A, narrow, K, SWP_HIDEWINDOW);
      place(view->hwnd(), 0, top, narrow, H - top);
      break;
  }
  RECT bar;
  ::GetClientRect(statusbar->hwnd(), &bar);
  // The frame sets the bar's width; the left field takes what the right one leaves, 800 of 1000 at
  // 96 DPI, and is 0 on a bar narrower than that.
  statusbar->panes[0].width = std::max(0, static_cast<int>(bar.right) - status_width);
  statusbar->panes[1].width = status_width;
  ::InvalidateRect(statusbar->hwnd(), nullptr, FALSE);
}

LRESULT filelist_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Sizes arrive while the parts are still being made (each step yields); the finished pane lays
      // itself out when its mode is set.
      if (!view) return 0;
      on_size(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_PAINT:
      if (view && v_scroll->visible && h_scroll->visible) {
        RECT rc;
        ::GetClientRect(handle.get(), &rc);
        const RECT corner = {rc.right - v_scroll->calc_size(), rc.bottom - h_scroll->calc_size(), rc.right, rc.bottom};
        // GetDC does not validate the window, so the message still goes on to the default handling
        // below.
        HDC dc = ::GetDC(handle.get());
        ::FillRect(dc, &corner, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::ReleaseDC(handle.get(), dc);
      }
      break;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = message == WM_VSCROLL;
      // Each direction has its own last position, as a sideways scroll says nothing about up or
      // down. Going from 500 to 300 sets reverse_scan to 1; forward or no movement sets it to 0.
      int& last = vertical ? last_v_pos : last_h_pos;
      const int now = (vertical ? v_scroll : h_scroll)->pos;
      view->reverse_scan = last > now ? 1 : 0;
      last = now;
      view->update_scroll_pos();
      ::InvalidateRect(column_window->hwnd(), nullptr, FALSE);
      break;
    }
    case WM_COMMAND: {
      // Whatever the command did, or if it did nothing, the checks show the state afterwards.
      struct after_t {
        filelist_window_t* pane;
        ~after_t() { pane->update_ui(); }
      } after{this};
      // The result is computed before the destructor of after runs, so the refresh sees what the
      // command changed. Only the low word is the command; the high word can hold a notification
      // code.
      return on_command(LOWORD(wparam), lparam);
    }
  }
  if (is_key_menu(message, wparam)) return 0;
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
