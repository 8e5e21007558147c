// Opening paths in a main window: which pane gets a path, and the switch to that pane's layout. Inside
// async operations working for the window (UI thread; the classification and the shell's "open" run as
// blocking calls on pool threads).
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdlib>

#include "core/app/app_window.h"
#include "core/async/a_sync.h"
#include "core/main_window/main_window.h"
#include "core/main_window/shell_open.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"

namespace g_t {

namespace {

void default_shell_open(const wchar_t* file, const wchar_t* folder) {
  ::ShellExecuteW(nullptr, L"open", file, nullptr, folder, SW_SHOW);
}

// The first three kinds each have a pane; `other` goes to the shell.
enum class open_kind_t { folder, picture, media, other };

bool has_gif_extension(const std::wstring& name) {
  // For a name without an extension this points at the terminating null, so both comparisons
  // simply fail.
  const wchar_t* ext = ::PathFindExtensionW(name.c_str());
  return ::lstrcmpiW(ext, L".gif") == 0 || ::lstrcmpiW(ext, L".agif") == 0;
}

// Folders go to the file list; pictures the plug-ins read (not ignored, no animated GIF) to the viewer;
// what the player does not ignore to the player; the rest to the shell.
open_kind_t classify(path_t& path) {
  filesys_t* fs = filesys_t::inst();
  std::wstring name = fs->get_filename_link(&path);
  if (path.is_folder()) return open_kind_t::folder;
  // The tests by name come first because they need no file data; only a GIF has to be read to tell
  // a still picture from an animation.
  if (fs->is_susie_import_fast(name.c_str()) && !fs->is_susie_import_ignore_fast(name.c_str())) {
    if (!has_gif_extension(name)) return open_kind_t::picture;
    int size = 0;
    void* data = fs->get_file_data(&path, &size);
    // A GIF that cannot be read counts as a picture, leaving the viewer to deal with it.
    if (!data) return open_kind_t::picture;
    bool animated = is_animated_gif(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
    // The buffer belongs to this function and is freed before either outcome is acted on.
    std::free(data);
    if (!animated) return open_kind_t::picture;
  }
  // An animated GIF also arrives here: it goes to the player unless the player ignores it, and
  // then to the shell.
  if (!player_view_t::is_ignore_path(&path)) return open_kind_t::media;
  return open_kind_t::other;
}

}  // namespace

// Called from a blocking call on a pool thread, so a replacement must not rely on the UI thread.
// It must never be null.
void (*g_shell_open)(const wchar_t* file, const wchar_t* folder) = default_shell_open;

void main_window_t::open_path_async(const path_t& given) {
  // Parsing and classifying work on a copy, which leaves the caller's path unchanged.
  path_t path = given;
  path.everything_parse();
  open_kind_t kind = open_kind_t::other;
  a_wait([&] { kind = classify(path); });
  switch (kind) {
    case open_kind_t::folder:
      open_filer_path_async(&path);
      return;
    case open_kind_t::picture:
      open_viewer_path_async(&path, 0);
      return;
    case open_kind_t::media:
      open_player_path_async(&path, false);
      return;
    case open_kind_t::other:
      a_wait([&] {
        // A member of an archive has no file of its own that the shell could open, so it fails
        // before a real path is asked for.
        if (path.is_archive_member()) throw failed_t();
        filesys_t* fs = filesys_t::inst();
        std::wstring real = fs->get_real_path(&path);
        if (real.empty()) throw failed_t();
        g_shell_open(real.c_str(), filesys_t::get_parent_path(real.c_str()).c_str());
      });
      return;
  }
}

// Runs `load` while the old layout still shows and changes the layout only after it succeeds. From
// layout 2 to a folder, the viewer (kind 1) is deactivated, the list loads, then the layout of
// kind 0 is applied. From layout 4, the player's, nothing is deactivated.
template <class Load>
void main_window_t::switch_pane_async(int target_kind, Load load) {
  int current_kind = layout / 2;
  // The player needs nothing to stand down.
  bool deactivated = current_kind != target_kind && current_kind != 2;
  if (deactivated) deactivate_pane(current_kind);
  try {
    load();
  } catch (...) {
    // Any exception, a cancel included, gives the old pane its active state back before it travels
    // on. A pane that was never deactivated is left alone.
    if (deactivated) activate_pane(current_kind);
    throw;
  }
  // `layout` is read again here, not taken from the start, since it may have changed while `load`
  // waited.
  change_layout(layout_of_kind(layout, target_kind));
}

void main_window_t::open_filer_path_async(path_t* path) {
  switch_pane_async(0, [&] {
    filelist_window->view->set_path_async(*path, false);
    // Stands inside the load, so that an exception from it also restores the previous pane and
    // keeps the layout.
    barrier();
  });
}

void main_window_t::follow_filer_tree_async(const path_t* path) { f_tree_window->set_path_async(path); }
void main_window_t::follow_viewer_tree_async(const path_t* path) { v_tree_window->set_path_async(path); }
void main_window_t::set_focus_later(HWND window) { app_window_t::inst()->set_focus(window); }

bool main_window_t::is_tree_focused() const {
  HWND focus = ::GetFocus();
  // GetFocus() gives null when no window of this thread has the focus; without the first test,
  // null would match a tree view that has no window.
  return focus && (focus == f_tree_window->view->hwnd() || focus == v_tree_window->view->hwnd());
}

void main_window_t::open_viewer_path_async(path_t* path, viewer_sp_mode_t mode) {
  switch_pane_async(1, [&] { viewer_window->set_path_async(path, mode, false, nullptr); });
}

void main_window_t::open_viewer_paths_async(path_t** paths, int count) {
  switch_pane_async(1, [&] { viewer_window->view->set_paths_async(paths, count); });
}

void main_window_t::open_player_path_async(path_t* path, bool to_viewer_on_failure) {
  try {
    switch_pane_async(2, [&] {
      player_window->view->set_path_async(*path, false, false, false, static_cast<int>(path->path.size()));
    });
  } catch (const cancel_t&) {
    // Needs its own handler before the general one, which would otherwise answer a cancel by
    // opening the path in the viewer.
    throw;
  } catch (...) {
    if (!to_viewer_on_failure) throw;
    // By now switch_pane_async() has reactivated the previous pane and kept its layout, so the
    // viewer's attempt starts as a fresh switch.
    open_viewer_path_async(path, 0);
  }
}

// The array must stay valid until the operation ends, because a failed player attempt may hand it
// on.
void main_window_t::open_player_paths_async(path_t** paths, int count, bool to_viewer_on_failure) {
  try {
    switch_pane_async(2, [&] { player_window->view->set_paths_async(paths, count); });
  } catch (const cancel_t&) {
    throw;
  } catch (...) {
    if (!to_viewer_on_failure) throw;
    // The whole list goes to the viewer, not just the paths the player could not open.
    open_viewer_paths_async(paths, count);
  }
}

void main_window_t::search_playlist_item(pl_item_t* node) { playlist_window->view->search_item(node); }

}  // namespace g_t
