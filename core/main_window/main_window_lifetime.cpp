// A main window's life after its construction: cloning, showing, release into a spare or destruction,
// reset and reinit, and the program's end when the last window in use closes. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "core/app/progress.h"
#include "core/app/shutdown.h"
#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/threads/async_count.h"
#include "core/base/ol_windows.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "core/clients/sandbox.h"
#include "core/main_window/guard_window.h"
#include "core/main_window/info_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/sizing_window.h"
#include "core/main_window/unread_notice.h"
#include "core/main_window/splitters.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "settings/frame/config_window.h"
#include "ui/device/dpi.h"
#include "ui/device/language.h"
#include "ui/widgets/frame/pin_button.h"

namespace g_t {

namespace {

main_window_t* first_in_state(int state) {
  for (main_window_t* w : *main_window_t::get_list())
    if (w->window_state == state) return w;
  return nullptr;
}

// Resizes `w` to the stored window size for its monitor.
void resize_to_setting(main_window_t* w) {
  const config_params_t* config = config_params_t::inst();
  SIZE size = apply_size_rule({config->mw_width, config->mw_height}, sane_dpi(config->mw_size_dpi),
                              dpi_t::inst()->get_dpi(w->get_handle()), config->is_dpi_abs != 0);
  ::SetWindowPos(w->get_handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether OLE or a drag still holds one of the targets (beside the pane that owns it).
bool any_held(const std::vector<IDropTarget*>& targets) {
  bool held = false;
  for (IDropTarget* target : targets) {
    target->AddRef();
    if (target->Release() > 1) held = true;
  }
  return held;
}

}  // namespace

main_window_t* main_window_t::clone() {
  TRACE_ENTER();
  if (layout & 1) change_layout(layout - 1);
  main_window_t* w = first_in_state(state_spare);
  if (!w && (w = first_in_state(state_building))) {
    progress_t* splash = nullptr;
    if (w->handle) {
      resize_to_setting(w);
      RECT r;
      ::GetClientRect(w->get_handle(), &r);
      ::MapWindowPoints(w->get_handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
      if (!g_progress) splash = new progress_t(r);
    }
    finish_spare_build();
    // A build already past its last splash step leaves the splash to its opener.
    if (splash && g_progress == splash) delete splash;
  }
  if (w) {
    resize_to_setting(w);
    std::copy(std::begin(layouts), std::end(layouts), std::begin(w->layouts));
    w->change_dpi(config_params_t::inst()->dpi, 0, nullptr);
    w->reinit();
  } else {
    if (get_free_id() == -1) return nullptr;
    w = new main_window_t(false);
    w->reinit();
    std::copy(std::begin(layouts), std::end(layouts), std::begin(w->layouts));
  }
  w->window_state = state_in_use;

  const filelist_view_t* source_view = filelist_window->view.get();
  w->filelist_window->set_mode(source_view->mode);
  if (source_view->mode == 0) {
    w->filelist_window->set_thumb_size(source_view->thumb_size);
    if (source_view->thumb_count != -1) w->filelist_window->set_thumb_count(source_view->thumb_count);
  }

  RECT source, own;
  ::GetWindowRect(handle.get(), &source);
  ::GetWindowRect(w->get_handle(), &own);
  MONITORINFO info = {sizeof info};
  HMONITOR monitor = ::MonitorFromWindow(handle.get(), MONITOR_DEFAULTTONULL);
  if (monitor && ::GetMonitorInfoW(monitor, &info)) {
    POINT p = place_clone(source, {own.right - own.left, own.bottom - own.top}, info.rcWork);
    ::SetWindowPos(w->get_handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w->monitor_dpi = dpi_t::inst()->get_dpi(w->get_handle());
  }
  ::ShowWindow(w->get_handle(), SW_SHOW);
  return w;
}

main_window_t* main_window_t::window_for_request() {
  TRACE_ENTER();
  if (main_window_t* active = get_active_mw()) return active->clone();
  if (get_free_id() < 0) return nullptr;
  auto* w = new main_window_t(false);
  w->window_state = state_in_use;
  w->reinit();
  return w;
}

void main_window_t::set_window_text(const path_t* path) {
  const wchar_t* name = path ? path->disp_name.c_str() : L"";
  ::SetWindowTextW(handle.get(), *name ? name : L"velkin player");
}

void main_window_t::show_info(const wchar_t* text) {
  wid_scope_t scope(id);
  info_window_t::info(text);
}

void main_window_t::show_window() {
  // An open that ends after its window was closed must not show the window again: it is a hidden spare
  // now (or on its way out), which answers no close.
  if (window_state != state_in_use || is_closing) return;
  ::ShowWindowAsync(handle.get(), SW_SHOW);
  // In front of the program the open came from (a second start hands its right to the foreground on):
  // showing alone leaves a window of a program in the background behind the foreground window.
  ::SetForegroundWindow(handle.get());
  tell_unread_state_files(handle.get());
  set_focus_t::set_focus(filelist_window->view->hwnd());
  moving_hatch_t::inst()->attach(handle.get());
}

void main_window_t::register_drag_drop(HWND window, IDropTarget* target) {
  drop_targets.emplace_back(window, target);
  ::RegisterDragDrop(window, target);
}

void main_window_t::reinit() {
  TRACE_ENTER();
  wid_scope_t scope(id);
  filesys_t::inst()->attach_window();
  filelist_window->reinit();
  viewer_window->reinit();
  player_window->reinit();
  PROG(update_shortcut());
}

void main_window_t::reset() {
  TRACE_ENTER();
  wid_scope_t scope(id);
  if (layout & 1) change_layout(layout - 1);
  layout_applied = false;
  for (pin_button_t* pin : {tree_pin.get(), playlist_pin.get(), viewer_pin.get(), player_pin.get()}) pin->reset();
  v_splitter1->reset();
  v_splitter2->reset();
  popup->reset();
  filelist_window->reset();
  f_tree_window->reset();
  v_tree_window->reset();
  playlist_window->reset();
  viewer_window->reset();
  player_window->reset();
  filesys_t::inst()->detach_window();
  sandbox_t::inst()->detach_window();
}

void main_window_t::release() {
  TRACE_ENTER();
  wid_scope_t scope(id);
  // Only a window in use can be closed. The spare (hidden, above the windows in use, and so the first
  // that a search by class finds) or a window being built or destroyed may still be sent WM_CLOSE; it
  // has no file-system record to give back, and counting it as released would let the window in use
  // look like one of several.
  if (window_state != state_in_use || is_closing) return;
  if (count_window() == 1 && async_count.load() != 0) {
    info_window->show(language_t::inst()->get_text(L"ファイルの操作中です"));
    return;
  }
  if (--use_count != 0) return;
  update_config_params();
  filelist_window->view->update_config_params();
  filelist_window->column_window->update_config_params();
  viewer_window->update_config_params();
  player_window->update_config_params();
  // The settings window this window opened goes with it (committing and writing), before the window
  // turns into a spare: a spare is reset and handed to the next request, which must not find it owning one.
  if (config_window_t* settings = config_window_t::current(); settings && settings->mw == this) delete settings;
  window_state = state_spare;
  if (is_no_window()) shutdown();

  moving_hatch_t::inst()->detach(handle.get());
  int spares = 0;
  for (main_window_t* w : *get_list())
    if (w->window_state == state_spare) ++spares;
  if (spares <= 2) {
    use_count = 1;
    ::ShowWindow(handle.get(), SW_HIDE);
    reset();
    return;
  }
  destroy_async();
}

void main_window_t::destroy_async() {
  is_closing = true;
  window_state = state_closing;
  std::vector<IDropTarget*> targets;
  for (auto& [window, target] : drop_targets) {
    ::RevokeDragDrop(window);
    targets.push_back(target);
  }
  ::ShowWindow(handle.get(), SW_HIDE);
  guard_window->unguard();
  viewer_window->view->wait_window->unwait();
  player_window->view->on_exit_save();
  // The operations working for this window end first: the exclusive one below waits for them.
  cancel_other_a_sync(0xFFFFFFFFu, 0);
  main_window_t* self = this;
  a_sync(exclusive_kind, false) << [self, targets] {
    {
      wid_scope_t scope(self->id);
      cancel_other_a_sync(0xFFFFFFFFu, 0);
    }
    a_wait([&targets] {
      while (any_held(targets)) ::Sleep(100);
    });
    delete self;
  };
}

void main_window_t::shutdown() {
  TRACE_ENTER();
  moving_hatch_t::inst()->detach(handle.get());
  ::ShowWindow(handle.get(), SW_HIDE);
  guard_window->unguard();
  viewer_window->view->wait_window->unwait();
  viewer_window->view->set_to_cursor_memory();
  player_window->view->on_exit_save();
  player_view_t::cleanup_tasktray();
  // An open settings window commits its panes and writes the settings first: leaving it never cancels.
  delete config_window_t::current();
  // The program's own steps: the saver link's last send, then the settings.
  run_shutdown_steps();
  release_temp_files();
  ::OleFlushClipboard();
  quick_exit_process(0);
}

main_window_t::~main_window_t() {
  TRACE_ENTER();
  wid_scope_t scope(id);
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  if (config_window_t* settings = config_window_t::current(); settings && settings->mw == this) delete settings;
  message_hook_mgr_t::inst()->detach(this);
  sandbox_t::inst()->terminate_processes(0, false);
  if (message_shadow) message_shadow->release();
  message_shadow = nullptr;
  guard_window.reset();
  progress_window.reset();
  message_window.reset();
  sizing_window.reset();
  info_window.reset();
  popup->locked = false;
  popup->hide(nullptr);  // gives a flown-out pane back before the host goes
  popup.reset();
  tree_pin.reset();
  playlist_pin.reset();
  viewer_pin.reset();
  player_pin.reset();
  v_splitter1.reset();
  v_splitter2.reset();
  viewer_window.reset();
  player_window.reset();
  filelist_window.reset();
  f_tree_window.reset();
  v_tree_window.reset();
  playlist_window.reset();
  filesys_t::inst()->detach_window();
  shadow_window_t::destroy_all(this);
  ol_windows_t::inst()->detach(handle.get());
  {
    lock_t lock = get_list_lock();
    std::vector<main_window_t*>* list = get_list();
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
  }
  if (is_no_window()) ::PostQuitMessage(0);
  drag_source_helper.reset();
  drop_target_helper.reset();
  bottom_wnd.reset();
  top_wnd.reset();
  handle.reset();
}

}  // namespace g_t
