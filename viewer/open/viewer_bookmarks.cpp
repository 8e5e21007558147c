// The viewer's bookmarks: pictures kept by their unique path text in the order of adding, shared by every
// view of the process, read from "viewer_bm.bin" on first use and written back through the saver link,
// following renames and new media. UI thread, except the making of paths (pool threads: a picture on a
// server that does not answer, or in an archive whose plug-in is slow, must not hold the window) and
// the serialisation (the saver link's thread). The store lock guards the list; a made path is stored
// only if its bookmark still has the text it was made from.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "core/clients/saver_blobs.h"
#include "core/base/state_file.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "viewer/open/file_list_link.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {


namespace {

// The windows of the views, which a pool thread tells about changed texts. UI thread.
std::vector<HWND> view_windows() {
  std::vector<HWND> windows;
  for (viewer_view_t* view : viewer_view_t::live_views()) windows.push_back(view->hwnd());
  return windows;
}

}  // namespace

path_t* viewer_view_t::bookmark_t::path() { return parsed ? &parsed_path : nullptr; }

void viewer_view_t::parse_bookmarks(std::vector<bookmark_t*>& list) {
  std::vector<std::pair<bookmark_t*, std::wstring>> pending;
  {
    lock_t l(get_store_lock());
    for (bookmark_t* b : list) {
      if (b->parsed || b->parsing) continue;
      b->parsing = true;
      pending.emplace_back(b, b->text);
    }
  }
  if (pending.empty()) return;
  thread_pool_t::thread_t* job = thread_pool_t::inst().run([pending] {
    for (const auto& [entry, text] : pending) {
      path_t made;
      const bool usable = filesys_t::inst()->make_path(made, text.c_str());
      lock_t l(get_store_lock());
      std::vector<bookmark_t*>& marks = get_bookmarks();
      if (std::find(marks.begin(), marks.end(), entry) == marks.end()) continue;
      entry->parsing = false;
      if (!usable || entry->parsed || entry->text != text) continue;
      entry->parsed_path = std::move(made);
      entry->parsed = true;
    }
  });
  if (job) {
    job->release();
    return;
  }
  lock_t l(get_store_lock());
  for (bookmark_t* b : list) b->parsing = false;
}

void viewer_view_t::read_bookmarks(const uint8_t* data, size_t size, std::vector<bookmark_t*>* out, bool* whole) {
  if (whole) *whole = false;
  byte_reader_t in(data, size);
  uint32_t version = 0, count = 0;
  if (!in.read_value(version) || version != path_list_blob_version || !in.read_value(count)) return;
  uint32_t i = 0;
  for (; i < count; ++i) {
    std::wstring text;
    if (!in.read_sized_text(text)) break;
    auto* b = new bookmark_t();
    b->text = std::move(text);
    out->push_back(b);
  }
  if (whole) *whole = i == count && in.remaining() == 0;
}

bool viewer_view_t::load_bookmarks(const std::wstring& file, std::vector<bookmark_t*>* out) {
  state_file_t f(file, max_state_file_size, FILE_SHARE_READ);
  bool whole = false;
  if (f.got() == state_file_t::got_t::read) read_bookmarks(f.bytes().data(), f.bytes().size(), out, &whole);
  return f.settle(whole);
}

std::vector<viewer_view_t::bookmark_t*>& viewer_view_t::get_bookmarks() {
  struct bm_t {
    bm_t() {
      bm_savable = load_bookmarks(get_user_dir() + L"viewer_bm.bin", &list);
      // The job finds the list through get_bookmarks once this first use has ended.
      parse_bookmarks(list);
    }
    ~bm_t() {
      for (bookmark_t* b : list) delete b;
    }
    std::vector<bookmark_t*> list;
  };
  static bm_t store;
  return store.list;
}

void viewer_view_t::serialize_bookmarks(std::vector<uint8_t>& out) {
  std::vector<std::wstring> texts;
  {
    lock_t l(get_store_lock());
    for (const bookmark_t* b : get_bookmarks()) texts.push_back(b->text);
  }
  append_path_list_blob(out, texts);
}

std::vector<viewer_view_t*>& viewer_view_t::live_views() {
  static std::vector<viewer_view_t*> views;
  return views;
}

void viewer_view_t::update_every_bookmark() {
  for_each_window_in_use([] {
    for (viewer_view_t* v : live_views())
      if (v->vw && v->vw->mw && v->vw->mw->get_id() == g_wid) v->update_bookmark();
  });
}

void viewer_view_t::add_bookmark(const wchar_t* text) {
  {
    lock_t l(get_store_lock());
    std::vector<bookmark_t*>& list = get_bookmarks();
    for (const bookmark_t* b : list)
      if (::lstrcmpiW(b->text.c_str(), text) == 0) return;
    auto* b = new bookmark_t();
    b->text = text;
    list.push_back(b);
  }
  update_every_bookmark();
  set_store_dirty(saver_viewer_bm);
}

void viewer_view_t::remove_bookmark(const wchar_t* text) {
  {
    lock_t l(get_store_lock());
    std::vector<bookmark_t*>& list = get_bookmarks();
    for (auto it = list.begin(); it != list.end();) {
      if (::lstrcmpiW((*it)->text.c_str(), text) == 0) {
        delete *it;
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
  update_every_bookmark();
  set_store_dirty(saver_viewer_bm);
}

void viewer_view_t::clear_bookmark() {
  {
    lock_t view_lock(lock);
    lock_t store_lock(get_store_lock());
    std::vector<bookmark_t*>& list = get_bookmarks();
    for (item_t* item : items) {
      if (!item->bookmarked) continue;
      const wchar_t* unique = item->get_unique_path();
      for (auto it = list.begin(); it != list.end();) {
        if (::lstrcmpiW((*it)->text.c_str(), unique) == 0) {
          delete *it;
          it = list.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  update_every_bookmark();
  set_store_dirty(saver_viewer_bm);
}

void viewer_view_t::update_bookmark() {
  {
    // Unique paths are worked out once per item, before the locks.
    std::vector<item_t*> pages;
    {
      lock_t view_lock(lock);
      pages = items;
      for (item_t* item : pages) item->add_ref();
    }
    for (item_t* item : pages) item->get_unique_path();
    lock_t view_lock(lock);
    for (item_t* item : items) {
      if (!item->unique_path_known) continue;
      lock_t store_lock(get_store_lock());
      item->bookmarked = std::any_of(get_bookmarks().begin(), get_bookmarks().end(), [item](const bookmark_t* b) {
        return ::lstrcmpiW(b->text.c_str(), item->unique_path.c_str()) == 0;
      });
    }
    for (item_t* item : pages) item->release();
  }
  vw->update_bookmark();
}

void viewer_view_t::on_shell_change_bms(change_notify_t::cn_event_t* ev) {
  const int32_t e = ev->event;
  const bool rename = (e == SHCNE_RENAMEITEM || e == SHCNE_RENAMEFOLDER) && ev->path1[0] && ev->path2[0];
  const bool media = (e == SHCNE_UPDATEDIR && !ev->path1[0]) || e == SHCNE_MEDIAINSERTED || e == SHCNE_DRIVEADD;
  const bool created = (e == SHCNE_CREATE || e == SHCNE_MKDIR) && ev->path1[0] && *::PathFindFileNameW(ev->path1);
  if (!rename && !media && !created) return;
  // The texts and paths are copied out, made into paths on a pool thread without any lock, and
  // written back to the bookmarks whose texts are unchanged.
  struct work_t {
    std::wstring text;
    std::wstring new_text;
    path_t path;
    bool parsed = false;
  };
  std::vector<work_t> work;
  {
    lock_t l(get_store_lock());
    for (const bookmark_t* b : get_bookmarks()) work.push_back({b->text, b->text, b->parsed_path, b->parsed});
  }
  if (work.empty()) return;
  const std::wstring from = ev->path1, to = ev->path2;
  thread_pool_t::thread_t* job = thread_pool_t::inst().run([work, from, to, rename, media, windows = view_windows()]() mutable {
    filesys_t* fs = filesys_t::inst();
    bool changed = false;
    if (rename) {
      for (work_t& w : work) {
        if (!w.parsed) w.parsed = fs->make_path(w.path, w.text.c_str());
        if (!w.parsed || w.path.is_pl_item) continue;
        const std::wstring real = w.path.get_fs_path();
        if (!is_path_prefix(from.c_str(), real.c_str())) continue;
        path_t renamed;
        const std::wstring renamed_text = to + real.substr(from.size());
        if (!fs->make_path(renamed, renamed_text.c_str())) continue;
        std::wstring unique = fs->get_unique_path(&renamed);
        if (unique.empty()) continue;
        w.new_text = unique;
        w.path = renamed;
        changed = true;
      }
    } else if (media) {
      for (work_t& w : work)
        if (!w.parsed && fs->make_path(w.path, w.text.c_str())) w.parsed = changed = true;
    } else {
      const wchar_t* made_name = ::PathFindFileNameW(from.c_str());
      for (work_t& w : work)
        if (!w.parsed && ::lstrcmpiW(filesys_t::get_filename(w.text.c_str()).c_str(), made_name) == 0 &&
            fs->make_path(w.path, w.text.c_str()))
          w.parsed = changed = true;
    }
    if (!changed) return;
    {
      lock_t l(get_store_lock());
      for (bookmark_t* b : get_bookmarks())
        for (work_t& w : work)
          if (b->text == w.text && (w.new_text != w.text || (w.parsed && !b->parsed))) {
            b->text = w.new_text;
            b->parsed_path = w.path;
            b->parsed = w.parsed;
            break;
          }
      // Marked before the texts can be read, so a reader never sees new texts without it.
      set_store_dirty(saver_viewer_bm);
    }
    for (HWND window : windows) ::PostMessageW(window, bookmarks_changed_message, 0, 0);
  });
  if (job) job->release();
}

}  // namespace g_t
