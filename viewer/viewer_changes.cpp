// The image viewer's view after renames in the shell and edits of the playlist: the shown folder, the
// opened path and the pages keep naming the same items. UI thread, under the view lock (the loaders
// read the pages' paths).
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"
#include "filesys/rename_path.h"
#include "filesys/view_links.h"
#include "viewer/viewer_view.h"
#include "viewer/viewer_window.h"

namespace g_t {

namespace {

// Rewrites the paths held by a view when the things they name are renamed. The installed links
// find the view of the current window at the time of a change and pass the event on. A shell
// rename is applied in two steps, first to everything below a renamed folder and then to a single
// picture in the shown folder, while a playlist change rebuilds paths from their nodes. A page
// whose path is replaced also loses its cached unique path, so that it is computed again.
void forget_unique_path(viewer_view_t::item_t* item) {
  item->unique_path_known = false;
  item->unique_path.clear();
}

// Lets folder paths compare equal with or without a closing backslash. Text made of backslashes
// alone becomes empty.
std::wstring without_trailing_backslash(std::wstring text) {
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

// Gives null when no live view belongs to the window g_wid names; the links then drop the change.
viewer_view_t* view_of_window() {
  for (viewer_view_t* view : viewer_view_t::live_views())
    if (window_index_of(view->vw->mw) == g_wid) return view;
  return nullptr;
}

}  // namespace

void viewer_view_t::on_shell_change(change_notify_t::cn_event_t* ev) {
  const int32_t e = ev->event;
  const bool rename = e == SHCNE_RENAMEITEM || e == SHCNE_RENAMEFOLDER;
  const bool media = e == SHCNE_MEDIAINSERTED || e == SHCNE_MEDIAREMOVED;
  if (!rename && !media) return;
  const wchar_t* old_text = ev->path1;
  // A media change has no new name, so the same path serves as old and new, and the affected paths
  // are made again in place.
  const wchar_t* new_text = rename ? ev->path2 : ev->path1;
  filesys_t* fs = filesys_t::inst();
  lock_t l(lock);
  // Playlist folders are followed by on_update_playlist instead.
  if (folder.is_pl_item) return;

  // The shown folder or one above it: every page moves along below the new folder.
  path_t moved;
  if (rename_path_filesystem(&moved, &folder, old_text, new_text) != -1) {
    const std::wstring before = folder.path.c_str(), after = moved.path.c_str();
    for (item_t* item : items) {
      const std::wstring text = item->path.path.c_str();
      if (text.size() < before.size() || _wcsnicmp(text.c_str(), before.c_str(), before.size()) != 0) continue;
      // With the folder going from D:\a to D:\b, the page D:\a\x.png keeps its tail \x.png and
      // becomes D:\b\x.png.
      const std::wstring rebased = after + text.substr(before.size());
      path_t made;
      if (fs->make_path(made, rebased.c_str())) {
        item->path = std::move(made);
      } else {
        // When no path can be made, the text is still moved along, and the file-system form is
        // cleared so the old location is not kept.
        item->path.path = rebased.c_str();
        item->path.fs_path_done = 0;
        item->path.fs_path = L"";
      }
      forget_unique_path(item);
    }
    // Replaced before the step below, which reads the folder's file-system path and text.
    folder = std::move(moved);
  }

  if (!opened.is_pl_item) {
    path_t opened_moved;
    if (rename_path_filesystem(&opened_moved, &opened, old_text, new_text) != -1) opened = std::move(opened_moved);
  }

  // A picture directly in the shown folder keeps its page under the new name.
  const std::wstring folder_fs = without_trailing_backslash(folder.get_fs_path());
  const wchar_t* old_name = ::PathFindFileNameW(old_text);
  // PathFindFileNameW returns a pointer into old_text, so the two pointers bound the parent:
  // D:\a\x.png gives D:\a\, then D:\a.
  const std::wstring parent = without_trailing_backslash(std::wstring(old_text, old_name));
  if (old_text[0] && *old_name && !folder_fs.empty() && ::lstrcmpiW(parent.c_str(), folder_fs.c_str()) == 0) {
    // The match is made on file-system paths, but the new path is built from the folder's own text
    // so the page stays in the same notation.
    std::wstring text = folder.path.c_str();
    if (!text.empty()) text += L"\\";
    text += ::PathFindFileNameW(new_text);
    for (item_t* item : items) {
      // The loop does not stop at a match, so several pages with this file name all change.
      if (::lstrcmpiW(filesys_t::get_filename(item->path.path.c_str()).c_str(), old_name) != 0) continue;
      path_t made;
      if (!fs->make_path(made, text.c_str())) continue;
      item->path = std::move(made);
      forget_unique_path(item);
    }
  }
  update_bookmark();
  update_status_bar();
}

void viewer_view_t::on_update_playlist() {
  filesys_t* fs = filesys_t::inst();
  lock_t l(lock);
  // Returns true only when the path was replaced. The playlist lock is taken inside the view lock,
  // and that order has to be kept.
  auto remake = [fs](path_t& path, int32_t& stamp) {
    if (!path.is_pl_item || !path.pl_item) return false;
    lock_t f(fs->cs);
    const int32_t count = static_cast<int32_t>(path.pl_item->change_count);
    // With stamp 3 and count 4 the path is rebuilt and the stamp becomes 4; the next call skips
    // it. A failed rebuild leaves the stamp alone, so it is tried again.
    if (count == stamp) return false;
    path_t made;
    if (!fs->make_path_from_pl_item(made, path.pl_item)) return false;
    path = std::move(made);
    stamp = count;
    return true;
  };
  remake(folder, pl_stamps[0]);
  remake(opened, pl_stamps[1]);
  for (item_t* item : items)
    if (remake(item->path, item->pl_change)) forget_unique_path(item);
  update_status_bar();
}

// The handlers capture no view and look it up on each call, so they can outlast any one view.
// Bookmarks are updated even when no view is found.
void viewer_view_t::install_change_links() {
  view_links_t& links = view_links_t::inst();
  links.shell_change.viewer_bookmarks = [](change_notify_t::cn_event_t* ev) { on_shell_change_bms(ev); };
  links.shell_change.viewer = [](change_notify_t::cn_event_t* ev) {
    if (viewer_view_t* view = view_of_window()) view->on_shell_change(ev);
  };
  links.playlist.viewer = [] {
    if (viewer_view_t* view = view_of_window()) view->on_update_playlist();
  };
}

}  // namespace g_t
