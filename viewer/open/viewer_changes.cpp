// The image viewer's view after renames in the shell and edits of the playlist: the shown folder, the
// opened path and the pages keep naming the same items. UI thread, under the view lock (the loaders
// read the pages' paths).
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/paths/rename_path.h"
#include "filesys/view_links.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

void forget_unique_path(viewer_view_t::item_t* item) {
  item->unique_path_known = false;
  item->unique_path.clear();
}

std::wstring without_trailing_backslash(std::wstring text) {
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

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
  const wchar_t* new_text = rename ? ev->path2 : ev->path1;
  filesys_t* fs = filesys_t::inst();

  // What the view shows, copied out: making paths waits for pool threads, which may want the
  // program-wide lock that the view lock is.
  path_t shown_folder, shown_opened;
  std::vector<item_t*> pages;  // one reference each
  std::vector<path_t> paths;
  {
    lock_t l(lock);
    if (folder.is_pl_item) return;
    shown_folder = folder;
    shown_opened = opened;
    for (item_t* item : items) {
      item->add_ref();
      pages.push_back(item);
      paths.push_back(item->path);
    }
  }
  std::vector<bool> changed(pages.size(), false);

  // The shown folder or one above it: every page moves along below the new folder.
  path_t moved_folder;
  const bool folder_moved = rename_path_filesystem(&moved_folder, &shown_folder, old_text, new_text) != -1;
  if (folder_moved) {
    const std::wstring before = shown_folder.path.c_str(), after = moved_folder.path.c_str();
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::wstring text = paths[i].path.c_str();
      if (text.size() < before.size() || _wcsnicmp(text.c_str(), before.c_str(), before.size()) != 0) continue;
      const std::wstring rebased = after + text.substr(before.size());
      path_t made;
      if (fs->make_path(made, rebased.c_str())) {
        paths[i] = std::move(made);
      } else {
        paths[i].path = rebased.c_str();
        paths[i].fs_path_done = 0;
        paths[i].fs_path = L"";
      }
      changed[i] = true;
    }
  }
  path_t moved_opened;
  const bool opened_moved =
      !shown_opened.is_pl_item && rename_path_filesystem(&moved_opened, &shown_opened, old_text, new_text) != -1;

  // A picture directly in the shown folder keeps its page under the new name.
  path_t now_folder = folder_moved ? moved_folder : shown_folder;
  const std::wstring folder_fs = without_trailing_backslash(now_folder.get_fs_path());
  const wchar_t* old_name = ::PathFindFileNameW(old_text);
  const std::wstring parent = without_trailing_backslash(std::wstring(old_text, old_name));
  if (old_text[0] && *old_name && !folder_fs.empty() && ::lstrcmpiW(parent.c_str(), folder_fs.c_str()) == 0) {
    std::wstring text = now_folder.path.c_str();
    if (!text.empty()) text += L"\\";
    text += ::PathFindFileNameW(new_text);
    path_t made;
    bool made_once = false, can_make = true;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (::lstrcmpiW(filesys_t::get_filename(paths[i].path.c_str()).c_str(), old_name) != 0) continue;
      if (!made_once) {
        can_make = fs->make_path(made, text.c_str());
        made_once = true;
      }
      if (!can_make) break;
      paths[i] = made;
      changed[i] = true;
    }
  }

  // Written back unless the view went on to another folder meanwhile.
  {
    lock_t l(lock);
    if (_wcsicmp(folder.path.c_str(), shown_folder.path.c_str()) == 0 && !folder.is_pl_item) {
      if (folder_moved) folder = std::move(moved_folder);
      if (opened_moved && _wcsicmp(opened.path.c_str(), shown_opened.path.c_str()) == 0)
        opened = std::move(moved_opened);
      for (size_t i = 0; i < pages.size(); ++i) {
        if (!changed[i] || std::find(items.begin(), items.end(), pages[i]) == items.end()) continue;
        pages[i]->path = std::move(paths[i]);
        forget_unique_path(pages[i]);
      }
    }
  }
  for (item_t* item : pages) item->release();
  update_bookmark();
  update_status_bar();
}

void viewer_view_t::on_update_playlist() {
  filesys_t* fs = filesys_t::inst();
  lock_t l(lock);
  auto remake = [fs](path_t& path, int32_t& stamp) {
    if (!path.is_pl_item || !path.pl_item) return false;
    lock_t f(fs->cs);
    const int32_t count = static_cast<int32_t>(path.pl_item->change_count);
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
