// The image viewer's listing of a path to show: a folder's pictures or the subfolder to show instead,
// a picture file with its folder, and the start page from the position memory. Pool thread of an
// async operation's blocking call; it builds new items aside and never touches the view's pages.
#include <algorithm>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/threads/sort.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "viewer/open/file_list_link.h"
#include "viewer/open/viewer_open_steps.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

std::wstring viewer_page_name(const path_t& path);

namespace {

using gc_result_t = filesys_t::gc_result_t;

// A picture found by a listing, with the name it sorts by.
struct found_t {
  const wchar_t* name;  // first: the sort's key
  std::wstring name_text;
  path_t path;
};

// Sorts in natural name order ("2" before "10").
void sort_by_name(std::vector<found_t*>& found) {
  for (found_t* f : found) f->name = f->name_text.c_str();
  if (found.size() > 1)
    sort_t::inst().sort(reinterpret_cast<void**>(found.data()), static_cast<int>(found.size()), 0,
                        sort_t::mode_name_ascending);
}

// The new page list in the order of `found`, with provisional sizes until the pictures are decoded.
std::vector<viewer_view_t::item_t*> make_items(const std::vector<found_t*>& found) {
  std::vector<viewer_view_t::item_t*> items;
  items.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    auto* item = new viewer_view_t::item_t(found[i]->path);
    item->list_index = item->page_number = static_cast<int>(i);
    if (item->path.is_pl_item && item->path.pl_item) {
      lock_t l(filesys_t::inst()->cs);
      item->pl_change = static_cast<int>(item->path.pl_item->change_count);
    }
    items.push_back(item);
  }
  return items;
}

void free_found(std::vector<found_t*>& found) {
  for (found_t* f : found) delete f;
  found.clear();
}

// The opened path after showing `candidate`: taken when asked, else only when the candidate lies
// outside the current one.
void apply_opened_rule(viewer_view_t::set_path_result_t* result, const path_t& candidate, bool take_opened) {
  if (take_opened || !is_path_prefix(result->opened.path.c_str(), candidate.path.c_str())) result->opened = candidate;
}

// The saver is told of the position recorded on the way, however the listing ends.
struct mark_memory_on_exit_t {
  ~mark_memory_on_exit_t() { viewer_view_t::set_store_dirty(saver_viewer_cm); }
};

}  // namespace

int viewer_view_t::find_start_index(const set_path_result_t& result, viewer_sp_mode_t mode, const path_t& outer) {
  if (mode == 1) return -1;
  const int n = static_cast<int>(result.items.size());
  std::vector<std::wstring> names;
  names.reserve(n);
  for (item_t* item : result.items) names.push_back(viewer_page_name(item->path));
  auto find_name = [&](const cursor_memory_entry_t* e) {
    for (int i = std::max(0, e->index - 50); i < std::min(n, e->index + 50); ++i)
      if (::lstrcmpiW(names[i].c_str(), e->file_name.c_str()) == 0) return i;
    for (int i = 0; i < n; ++i)
      if (::lstrcmpiW(names[i].c_str(), e->file_name.c_str()) == 0) return i;
    return -1;
  };
  const std::wstring key = result.folder.kind > 1 ? memory_key(outer) : std::wstring(result.folder.path.c_str());
  path_t folder_copy = result.folder;
  const std::wstring unique = filesys_t::inst()->get_unique_path(&folder_copy);

  lock_t view_lock(lock);
  lock_t store_lock(get_store_lock());
  for (const cursor_memory_entry_t* e : get_cursor_memory())
    if (::lstrcmpiW(e->folder_key.c_str(), key.c_str()) == 0)
      if (int i = find_name(e); i >= 0) return i;
  if (unique.empty()) return -1;
  for (const cursor_memory_entry_t* e : get_cursor_memory())
    if (::lstrcmpiW(e->unique_path.c_str(), unique.c_str()) == 0)
      if (int i = find_name(e); i >= 0) return i;
  return -1;
}

bool viewer_view_t::set_path_main_async(set_path_result_t* result, path_t* path, viewer_sp_mode_t mode,
                                        bool take_opened, path_t* focus, int depth, DWORD deadline,
                                        const path_t& outer, const file_list_copy_t& file_list,
                                        const cursor_position_t& leaving) {
  if (depth >= 5) return false;
  mark_memory_on_exit_t mark;
  result->opened = opened;
  filesys_t* fs = filesys_t::inst();

  if (path->is_folder()) {
    std::vector<gc_result_t*> children;
    if (!fs->get_children(path, &children, sizeof(path_t), false) || children.empty()) {
      gc_result_t::free_all(children);
      return false;
    }
    std::vector<found_t*> pictures;
    std::vector<path_t> subfolders;
    for (gc_result_t* child : children) {
      std::wstring name = fs->get_filename_link(&child->path);
      if (fs->is_susie_import_fast(name.c_str())) {
        auto* f = new found_t();
        f->name_text = std::move(name);
        f->path = child->path;
        pictures.push_back(f);
      } else if (child->path.is_folder()) {
        subfolders.push_back(child->path);
      }
    }
    gc_result_t::free_all(children);
    set_to_cursor_memory(leaving);

    auto try_subfolders = [&]() {
      for (path_t& sub : subfolders) {
        if (is_deadline_or_cancel(deadline)) return false;
        if (set_path_main_async(result, &sub, mode, take_opened, focus, depth + 1, deadline, outer, file_list,
                                leaving))
          return true;
      }
      return false;
    };

    if (mode == 0 && !subfolders.empty()) {
      // Opening a folder resumes in the subfolder read last, even when the folder has pictures.
      const path_t* remembered = nullptr;
      {
        std::vector<std::wstring> keys;
        for (const path_t& sub : subfolders) keys.push_back(memory_key(sub));
        lock_t store_lock(get_store_lock());
        for (const cursor_memory_entry_t* e : get_cursor_memory()) {
          for (size_t i = 0; i < keys.size() && !remembered; ++i)
            if (is_path_prefix(keys[i].c_str(), e->folder_key.c_str())) remembered = &subfolders[i];
          if (remembered) break;
        }
      }
      if (remembered) {
        free_found(pictures);
        if (is_deadline_or_cancel(deadline)) return false;
        path_t entered = *remembered;
        if (set_path_main_async(result, &entered, mode, take_opened, focus, depth + 1, deadline, outer, file_list,
                                leaving))
          return true;
        return try_subfolders();
      }
    }

    if (pictures.empty()) return try_subfolders();

    {
      lock_t view_lock(lock);
      sort_by_name(pictures);
    }
    result->items = make_items(pictures);
    free_found(pictures);
    result->folder = *path;
    apply_opened_rule(result, focus ? *focus : outer, take_opened);
    result->start_kind = 1;
    result->start_index = find_start_index(*result, mode, outer);
    return true;
  }

  // One picture file: its folder, from that picture on.
  if (!fs->is_susie_import_fast(fs->get_filename_link(path).c_str())) return false;
  const std::wstring parent_text = filesys_t::get_parent_path(path->path.c_str());
  path_t parent;
  if (!fs->make_path(parent, parent_text.c_str())) return false;
  std::vector<found_t*> pictures;
  const bool from_file_list = file_list.valid && ::lstrcmpiW(file_list.folder.c_str(), parent_text.c_str()) == 0;
  auto keep = [&](const path_t& child) {
    std::wstring name = fs->get_filename_link(const_cast<path_t*>(&child));
    if (!fs->is_susie_import_fast(name.c_str())) return;
    auto* f = new found_t();
    f->name_text = std::move(name);
    f->path = child;
    pictures.push_back(f);
  };
  if (from_file_list) {
    for (const path_t& child : file_list.items) keep(child);
  } else {
    std::vector<gc_result_t*> children;
    if (!fs->get_children(&parent, &children, sizeof(path_t), false)) {
      gc_result_t::free_all(children);
      return false;
    }
    for (gc_result_t* child : children) keep(child->path);
    gc_result_t::free_all(children);
  }
  if (pictures.empty()) return false;
  set_to_cursor_memory(leaving);
  {
    lock_t view_lock(lock);
    // A list sorted by a column keeps its order, so the pages follow what the user sees.
    if (!(from_file_list && file_list.sorted_by_column)) sort_by_name(pictures);
  }
  result->items = make_items(pictures);
  free_found(pictures);
  result->folder = parent;
  apply_opened_rule(result, focus ? *focus : parent, take_opened);
  result->start_kind = 0;
  result->start_name = path->path.c_str();
  result->start_index = -1;
  return true;
}

}  // namespace g_t
