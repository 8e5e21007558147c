// The file-list pane: its parts and their layout. UI thread.
#include "panes/filelist/filelist_window.h"

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "ui/widgets/pane_menus.h"

namespace g_t {

filelist_window_t::filelist_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"filelist_window_t", mw->get_handle());
  menubar = make_pane_menubar(mw);
  statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
  address_window_t::owner_t owner;
  owner.window = handle.get();
  owner.show_path = [this](path_t* path, int, path_t*) { view->set_path_async(*path, false); };
  address_window = std::make_unique<address_window_t>(mw, handle.get(), std::move(owner));
  h_scroll = std::make_unique<scrollbar_t>(mw, handle.get(), true);
  v_scroll = std::make_unique<scrollbar_t>(mw, handle.get(), false);
  h_scroll->show(false);
  v_scroll->show(false);
  column_window = std::make_unique<filelist_column_window_t>(this);
  view = std::make_unique<filelist_view_t>();
  view->create(mw, this);
  view->get_sort_state = [this](int* column, bool* ascending) { column_window->get_sort_state(column, ascending); };
  view->on_path = [this](const path_t& shown) { address_window->set_path_async(shown); };
  ::ShowWindow(address_window->hwnd(), SW_SHOW);
  ::ShowWindow(view->hwnd(), SW_SHOW);
}

filelist_window_t::~filelist_window_t() {
  view.reset();
  column_window.reset();
  v_scroll.reset();
  h_scroll.reset();
  address_window.reset();
  statusbar.reset();
  menubar.reset();
  destroy();
}

void filelist_window_t::active() { view->resume_worker_thread(); }

void filelist_window_t::unactive() { view->suspend_worker_thread(); }

void filelist_window_t::reinit() {}

void filelist_window_t::reset() {
  view->reset();
  column_window->reset_();
  address_window->reset();
  h_scroll->reset();
  v_scroll->reset();
  statusbar->reset();
  menubar->reset();
}

void filelist_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  address_window->change_dpi(new_dpi);
  h_scroll->change_dpi(new_dpi);
  v_scroll->change_dpi(new_dpi);
  column_window->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
}

void filelist_window_t::update_ui() { ::InvalidateRect(handle.get(), nullptr, FALSE); }

bool filelist_window_t::exec_command(int) { return false; }

void filelist_window_t::set_mode(int mode) { view->set_mode(static_cast<filelist_view_t::mode_t>(mode)); }

void filelist_window_t::set_thumb_size(int size) { view->set_thumb_size(size); }

void filelist_window_t::set_thumb_count(int count) { view->set_thumb_count(count); }

void filelist_window_t::layout() {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  ::SendMessageW(handle.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

LRESULT filelist_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    int w = LOWORD(lparam), h = HIWORD(lparam), top = address_window->get_height();
    const bool header = view->mode == filelist_view_t::report_mode;
    const int head = header ? column_window->get_height() : 0;
    int vw = v_scroll->visible ? v_scroll->calc_size() : 0, hh = h_scroll->visible ? h_scroll->calc_size() : 0;
    int view_w = w > vw ? w - vw : 0, view_h = h > top + head + hh ? h - top - head - hh : 0;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(address_window->hwnd(), nullptr, 0, 0, w, top, flags);
    ::SetWindowPos(column_window->hwnd(), nullptr, 0, top, view_w, head,
                   flags | (header ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    top += head;
    ::SetWindowPos(v_scroll->hwnd(), nullptr, view_w, top, vw, view_h, flags);
    ::SetWindowPos(h_scroll->hwnd(), nullptr, 0, top + view_h, view_w, hh, flags);
    ::SetWindowPos(view->hwnd(), nullptr, 0, top, view_w, view_h, flags);
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wparam) >= filelist_column_window_t::unsorted_command &&
      LOWORD(wparam) <= 1046) {
    column_window->set_sort(LOWORD(wparam));
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wparam) >= 1072 && LOWORD(wparam) <= 1076) {
    column_window->on_command(LOWORD(wparam));
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wparam) >= address_window_t::filelist_forward &&
      LOWORD(wparam) <= address_window_t::filelist_up) {
    // The history steps and the parent folder, as the address bar keeps them.
    const int command = LOWORD(wparam);
    wid_scope_t scope(wid);
    a_sync(1, false) << [this, command] {
      if (command == address_window_t::filelist_back) address_window->prev_async();
      else if (command == address_window_t::filelist_forward) address_window->next_async();
      else address_window->up_async();
    };
    return 0;
  }
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    view->update_scroll_pos();
    // In report mode the header scrolls sideways with the view.
    if (message == WM_HSCROLL) ::InvalidateRect(column_window->hwnd(), nullptr, FALSE);
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
