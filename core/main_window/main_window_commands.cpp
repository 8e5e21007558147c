// The main window's own commands (new and close window, exit, version, settings, volume, pins, external
// commands, shell notifications, languages, the open dialog) and the forwarding of the rest to the panes.
// UI thread (the new-window and open-dialog operations on fibers of it).
#include <windows.h>
#include <ole2.h>
#include <shobjidl.h>

#include "core/app/shutdown.h"
#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/threads/async_count.h"
#include "core/base/com_ptr.h"
#include "core/base/trace.h"
#include "core/main_window/command_ids.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "settings/frame/config_window.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

namespace cmd = command_id;

// f is a plain function pointer, so the lambdas passed in cannot capture and the one int is all
// they are given. It is called while the list is being walked: it must not add or remove a window,
// which would invalidate the vector's iterators.
void for_each_window_in_use(void (*f)(main_window_t* w, int arg), int arg) {
  for (main_window_t* w : *main_window_t::get_list()) {
    // Spare and half-built windows are left out, so f may use the panes without testing them.
    if (w->window_state != main_window_t::state_in_use) continue;
    wid_scope_t scope(w->id);
    f(w, arg);
  }
}

// The same, then once more for the active window: where the settings keep one value for all windows (the
// size, the layouts), the active window's is stored last and kept.
void for_each_window_in_use_active_last(void (*f)(main_window_t* w, int arg)) {
  // f runs twice on an active window that is in use, so repeating it must do no harm. With windows
  // 1, 2 and 3 in use and 2 active, the order is 1, 2, 3, 2.
  for_each_window_in_use(f, 0);
  if (main_window_t* active = main_window_t::get_active_mw()) {
    wid_scope_t scope(active->id);
    f(active, 0);
  }
}

// What the settings panes make every main window in use do.
class in_use_windows_t : public main_windows_t {
 public:
  void change_dpi() override {
    // The DPI travels as the int argument because the lambda cannot capture it.
    for_each_window_in_use([](main_window_t* w, int dpi) { w->change_dpi(dpi, 0, nullptr); },
                           config_params_t::inst()->dpi);
  }
  void update_shortcut() override {
    for_each_window_in_use([](main_window_t* w, int) { w->update_shortcut(); }, 0);
  }
  // The spare window too; a window still being built reads the count when it makes its view.
  void update_threads_size() override {
    for (main_window_t* w : *main_window_t::get_list()) {
      // Testing the pointers instead of window_state is what lets the spare through.
      if (!w->filelist_window || !w->filelist_window->view) continue;
      wid_scope_t scope(w->id);
      w->filelist_window->view->update_threads_size();
    }
  }
  // Windows still being built may have no player view yet: they read the setting when they make it.
  void update_ignore_exts() override {
    for (main_window_t* w : *main_window_t::get_list()) {
      if (!w->player_window || !w->player_window->view) continue;
      wid_scope_t scope(w->id);
      w->player_window->view->update_ignore_exts();
    }
  }
  void update_ds_filter_menu() override {
    for_each_window_in_use([](main_window_t* w, int) { w->player_window->update_ds_filter_menu(); }, 0);
  }
  // The name is written only when the result is true. If more than one output is marked selected,
  // the last one in the list's order is reported.
  bool audio_output_in_use(int wid, std::wstring* name) override {
    player_view_t* view = view_of(wid);
    if (!view) return false;
    bool found = false;
    for (const auto& o : view->outputs)
      if (o->selected) {
        *name = o->name;
        found = true;
      }
    return found;
  }
  // True says only that the window has a player view; the name is copied as it stands, even if it
  // is empty.
  bool ds_filter_in_use(int wid, std::wstring* name) override {
    player_view_t* view = view_of(wid);
    if (!view) return false;
    *name = view->ds_filter_name;
    return true;
  }
  void init_audio_outputs() override {
    for_each_window_in_use([](main_window_t* w, int) { w->player_window->view->init_audio_outputs(nullptr); }, 0);
  }
  // Has a loop of its own because two strings must reach the call, while for_each_window_in_use
  // carries a single int.
  void rename_audio_output(const std::wstring& old_name, const std::wstring& new_name) override {
    for (main_window_t* w : *main_window_t::get_list()) {
      if (w->window_state != main_window_t::state_in_use) continue;
      wid_scope_t scope(w->id);
      // The qualifier is needed: inside this class the plain name finds the member function, which
      // hides the free one.
      g_t::rename_audio_output(w->player_window->view.get(), old_name, new_name);
    }
  }
  std::vector<int> in_use() override {
    std::vector<int> ids;
    for (main_window_t* w : *main_window_t::get_list())
      if (w->window_state == main_window_t::state_in_use) ids.push_back(w->id);
    return ids;
  }
  void update_ch_div_params_async(int wid, const ch_div_params_t* params) override {
    // An id that no longer belongs to a window in use is passed over without an error.
    if (main_window_t* w = in_use_window(wid)) w->player_window->view->update_ch_div_params_async(params);
  }
  bool get_ch_div_levels(int wid, const std::wstring& name, double* levels, std::wstring* info) override {
    main_window_t* w = in_use_window(wid);
    // For such an id the && stops before the lookup, so the result is false and levels and info
    // stay untouched.
    return w && cached_ch_div_levels(w->player_window->view.get(), name, levels, info);
  }

 private:
  // Does not look at the state, unlike in_use_window. Null stands for an unknown id as well as for
  // a window whose player pane or view has not been made, so callers have to test it.
  static player_view_t* view_of(int wid) {
    for (main_window_t* w : *main_window_t::get_list())
      if (w->id == wid && w->player_window) return w->player_window->view.get();
    return nullptr;
  }
  // The id is looked up afresh on each call, so a window closed since the caller learned its id
  // gives null and not a dangling pointer.
  static main_window_t* in_use_window(int wid) {
    for (main_window_t* w : *main_window_t::get_list())
      if (w->id == wid && w->window_state == main_window_t::state_in_use) return w;
    return nullptr;
  }
};


}  // namespace

main_windows_t* main_window_t::windows_in_use() {
  // The object has no data of its own, so a single static one serves all callers. They must not
  // delete the pointer.
  static in_use_windows_t windows;
  return &windows;
}

// False is not kept for unknown commands: an exit refused during file operations, a settings
// window that was merely raised and a language change return it too. Work that waits is moved to
// fibers through a_sync, so those cases return true before it is finished.
bool main_window_t::run_command(int command) {
  TRACE_ENTER();
  main_window_t* self = this;
  switch (command) {
    case cmd::open_by_kind:
    case cmd::open_in_filer:
    case cmd::open_in_viewer:
    case cmd::open_in_player:
      // Captured by value, since the fiber may go on after run_command has returned and its locals
      // are gone.
      a_sync(1, false) << [self, command] { self->open_dialog_async(command); };
      return true;
    case cmd::close_window:
      // No member is read after this call, so the return does not depend on the window still being
      // there.
      release();
      return true;
    case cmd::exit_program:
      // exit_all ends the process, which would cut off running file operations, so the exit is
      // refused with a message while the count is not zero.
      if (async_count.load() != 0) {
        info_window->show(language_t::inst()->get_text(L"ファイルの操作中です"));
        return false;
      }
      exit_all();
    case cmd::version:
      ::MessageBoxW(handle.get(), L"velkin player ver. 0.934", L"Version", MB_OK);
      return true;
    case cmd::settings:
      // There is one settings window for the whole program: a second request brings the open one
      // forward.
      if (config_window_t* open = config_window_t::current()) {
        WINDOWPLACEMENT placement = {sizeof placement};
        ::GetWindowPlacement(open->hwnd(), &placement);
        // A minimized window has to be restored, because raising it in the Z order alone would
        // leave it minimized.
        if (placement.showCmd == SW_SHOWMINIMIZED)
          ::ShowWindow(open->hwnd(), SW_SHOWNORMAL);
        else
          ::SetWindowPos(open->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        return false;
      }
      // The pointer is not kept here; later code reaches the window through
      // config_window_t::current(), and exit_all deletes it that way.
      new config_window_t(this);
      return true;
    case cmd::volume_up:
      player_window->up_volume();
      return true;
    case cmd::volume_down:
      player_window->down_volume();
      return true;
    case cmd::mute:
      player_window->mute();
      return true;
    case cmd::tree_pin:
    case cmd::playlist_pin:
      toggle_pin(command);
      return true;
    case cmd::change_notify: {
      config_params_t* config = config_params_t::inst();
      // The flag is shared by the whole program, so the update goes to each window in use and not
      // just to the one that got the command.
      config->change_notify = !config->change_notify;
      for_each_window_in_use([](main_window_t* w, int) { w->update_main_item(); }, 0);
      return true;
    }
    case cmd::new_window:
      a_sync(1, false) << [self] {
        main_window_t* w = self->clone();
        // The code relies on failed_a_sync() not returning: the next line already uses the
        // pointer.
        if (!w) failed_a_sync();
        // What follows belongs to the new window, so its id takes the place of the one the command
        // came from.
        wid_scope_t scope(w->id);
        path_t root;
        if (!filesys_t::inst()->make_path(root, L"")) failed_a_sync();
        w->open_filer_path_async(&root);
        w->show_window();
      };
      return true;
  }
  if (cmd::in_range(command, cmd::external_first, cmd::external_last)) {
    const int slot = command - cmd::external_first;
    // A slot whose second field is empty counts as handled, although nothing is run.
    if (config_params_t::inst()->commands[slot][1][0] == L'\0') return true;
    filelist_window->exec_command(slot);
    get_tree_window()->exec_command(slot);
    playlist_window->view->exec_command(slot);
    return true;
  }
  if (cmd::in_range(command, cmd::language_first, cmd::language_last)) {
    const std::vector<std::wstring>& files = language_t::inst()->languages();
    // The ids reserved for languages can outnumber the files found, so the index is tested before
    // the vector is read. With three files, language_first + 2 is the last one accepted and
    // language_first + 3 is refused.
    const size_t index = static_cast<size_t>(command - cmd::language_first);
    if (index >= files.size()) return false;
    config_params_t::inst()->lang = files[index];
    // The mark moves at once in the windows in use, but texts fetched while a window was built,
    // such as those of the pin buttons, stay as they are; hence the request to restart.
    for_each_window_in_use([](main_window_t* w, int id) { w->check_language(id); }, command);
    ::MessageBoxW(handle.get(), L"please restart this app.", L"please restart", MB_OK);
    return false;
  }
  return false;
}

// The side panes get the command only while they are visible, the centre pane in any case. In
// layouts 3 and 5 the centre pane's own window is hidden while its view is lent to the frame, so a
// visibility test there would drop the command.
void main_window_t::forward_command(WPARAM wparam, LPARAM lparam) {
  tree_window_t* tree = get_tree_window();
  if (::IsWindowVisible(tree->hwnd())) ::SendMessageW(tree->hwnd(), WM_COMMAND, wparam, lparam);
  if (::IsWindowVisible(playlist_window->hwnd())) ::SendMessageW(playlist_window->hwnd(), WM_COMMAND, wparam, lparam);
  // The order has to match the layout numbers: 0 and 1 give the file list, 2 and 3 the viewer, 4
  // and 5 the player. Layout 5, for example, gives 5 / 2 = 2.
  HWND panes[] = {filelist_window->hwnd(), viewer_window->hwnd(), player_window->hwnd()};
  ::SendMessageW(panes[layout / 2], WM_COMMAND, wparam, lparam);
}

void main_window_t::open_dialog_async(int command) {
  TRACE_ENTER();
  std::wstring text;
  {
    // The inner block releases the dialog and the item before the wait and the opening below.
    com_ptr_t<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                  dialog.put_void())))
      failed_a_sync();
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Only the player command picks a file; the other three ask for a folder. The flag is added to
    // the options just read, so the dialog's defaults are kept.
    if (command != cmd::open_in_player) options |= FOS_PICKFOLDERS;
    dialog->SetOptions(options);
    dialog->Show(handle.get());  // a cancelled dialog has no result
    com_ptr_t<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put())) || !item) failed_a_sync();
    PWSTR name = nullptr;
    // This form of the name fails for shell items without a file system path, such as virtual
    // folders. On success the string belongs to the caller, so it is copied and then freed.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) failed_a_sync();
    text = name;
    ::CoTaskMemFree(name);
  }
  path_t path;
  bool made = false;
  // The lambda writes to locals by reference. That works because the fiber goes on only after the
  // lambda has run, which is also why made can be read on the next line.
  a_wait([&] { made = filesys_t::inst()->make_path(path, text.c_str()); });
  if (!made) failed_a_sync();
  switch (command) {
    case cmd::open_by_kind: open_path_async(path); break;
    case cmd::open_in_filer: open_filer_path_async(&path); break;
    case cmd::open_in_viewer: open_viewer_path_async(&path, 2); break;
    case cmd::open_in_player: open_player_path_async(&path, false); break;
  }
}

// Stores what an end of the process would lose, but unlike exit_all it hides and ends nothing: the
// windows stay usable after the call.
void main_window_t::store_for_session_end() {
  TRACE_ENTER();
  auto store = [](main_window_t* w, int) {
    // These calls write to settings shared by the windows, each window replacing the values of the
    // one before it. That is why the active one has to come last.
    w->update_config_params();
    w->filelist_window->view->update_config_params();
    w->filelist_window->column_window->update_config_params();
    w->viewer_window->update_config_params();
    w->player_window->update_config_params();
    w->viewer_window->view->set_to_cursor_memory();
    w->player_window->view->on_exit_save();
  };
  for_each_window_in_use_active_last(store);
  // The open settings window commits its panes but stays: deleting it here could pull it from under a
  // loop of its own that dispatched this message.
  if (config_window_t* settings = config_window_t::current()) settings->commit_all();
}

// The windows are not deleted here, so nothing can be left to their destructors: whatever has to
// be kept must be stored before the last line. The order is views first, then the settings window,
// then the shutdown steps that write the settings.
void main_window_t::exit_all() {
  TRACE_ENTER();
  // Takes in the spare and any half-built window too, so that the saving below goes on with no
  // main window on screen.
  for (main_window_t* w : *get_list()) ::ShowWindow(w->get_handle(), SW_HIDE);
  auto save = [](main_window_t* w, int) {
    w->viewer_window->view->set_to_cursor_memory();
    w->player_window->view->on_exit_save();
  };
  for_each_window_in_use_active_last(save);
  // An open settings window commits its panes and writes the settings first, as a close of the last
  // window does: the page on show holds an edit that nothing else has stored yet.
  delete config_window_t::current();
  // The program's own steps: the saver link's last send, then the settings.
  run_shutdown_steps();
  release_temp_files();
  player_view_t::cleanup_tasktray();
  ::OleFlushClipboard();
  // Has to stay last. The clipboard was flushed just before, because data offered through OLE
  // would otherwise vanish with the process that offers it.
  quick_exit_process(0);
}

}  // namespace g_t
