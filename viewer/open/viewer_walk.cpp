// The image viewer's folder walk: forward in pre-order (into the first subfolder, then on to the next
// sibling, climbing as needed), backward to the previous sibling or to the parent's own pictures. An
// automatic walk (paging past an end) never leaves the opened path and stops at a latch once it found
// nothing. UI fiber; the listings run on pool threads.
#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "filesys/filesys_t.h"
#include "viewer/open/viewer_open_steps.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

namespace {

using gc_result_t = filesys_t::gc_result_t;

// Clears a walk-in-progress flag however the walk ends.
struct walk_flag_t {
  explicit walk_flag_t(bool* flag) : flag(flag) { *flag = true; }
  ~walk_flag_t() { *flag = false; }
  bool* flag;
};

// The children of `parent_text`'s item as bare paths; false when it cannot be listed or is empty.
bool list_siblings(const std::wstring& parent_text, std::vector<path_t>* out) {
  bool ok = false;
  a_wait([&] {
    filesys_t* fs = filesys_t::inst();
    path_t parent;
    if (!fs->make_path(parent, parent_text.c_str())) return;
    std::vector<gc_result_t*> children;
    if (fs->get_children(&parent, &children, sizeof(path_t), false))
      for (gc_result_t* child : children) out->push_back(child->path);
    gc_result_t::free_all(children);
    ok = !out->empty();
  });
  return ok;
}

int index_of(const std::vector<path_t>& siblings, const path_t& path) {
  for (size_t i = 0; i < siblings.size(); ++i)
    if (::lstrcmpiW(siblings[i].path.c_str(), path.path.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

void viewer_view_t::next_dir_async(bool first_page, bool automatic) {
  walk_asked = 1;
  if (folder_steps[2] || (automatic && folder_steps[0])) return;
  walk_flag_t walking(&folder_steps[2]);
  const DWORD deadline = viewer_deadline();
  path_t here = folder;

  // Into the first subfolder.
  std::vector<path_t> subfolders;
  bool listed = false, fired = false;
  a_wait([&] {
    filesys_t* fs = filesys_t::inst();
    std::vector<gc_result_t*> children;
    listed = fs->get_children(&here, &children, sizeof(path_t), false);
    if (listed && is_deadline_or_cancel(deadline)) {
      fired = true;
      listed = false;
    }
    if (listed)
      for (gc_result_t* child : children) {
        if (child->path.attributes & ATTR_LINK_PENDING) child->path.resolve_link();
        if (child->path.get_attributes() & (SFGAO_FOLDER | SFGAO_STORAGE)) subfolders.push_back(child->path);
      }
    gc_result_t::free_all(children);
    if (listed && !subfolders.empty() && is_deadline_or_cancel(deadline)) fired = true;
  });
  if (fired) {
    folder_steps[0] = true;
    return;
  }
  if (listed && !subfolders.empty()) {
    set_path_async(subfolders.front(), 2, false, nullptr, deadline);
    if (first_page) set_page(0, false, false);
    return;
  }
  if (!next_parent_dir_async(here, 0, deadline, first_page, automatic)) folder_steps[0] = true;
}

void viewer_view_t::prev_dir_async(bool last_page, bool automatic) {
  walk_asked = -1;
  if (folder_steps[3] || (automatic && folder_steps[1])) return;
  walk_flag_t walking(&folder_steps[3]);
  path_t here = folder;
  if (!prev_parent_dir_async(here, 0, viewer_deadline(), last_page, automatic)) folder_steps[1] = true;
}

bool viewer_view_t::next_parent_dir_async(const path_t& path, int depth, DWORD deadline, bool first_page,
                                          bool automatic) {
  if (depth >= 5 || path.path.size() == 0) return false;
  if (automatic && ::lstrcmpiW(path.path.c_str(), opened.path.c_str()) == 0) return false;
  const std::wstring parent_text = filesys_t::get_parent_path(path.path.c_str());
  std::vector<path_t> siblings;
  if (!list_siblings(parent_text, &siblings)) return false;
  const int at = index_of(siblings, path);
  if (at >= 0)
    for (size_t i = at + 1; i < siblings.size(); ++i) {
      if (is_deadline_or_cancel(deadline)) return false;
      if (!siblings[i].is_folder()) continue;
      set_path_async(siblings[i], 2, false, nullptr, deadline);
      if (first_page) set_page(0, false, false);
      return true;
    }
  path_t parent;
  if (!filesys_t::inst()->make_path(parent, parent_text.c_str())) return false;
  return next_parent_dir_async(parent, depth + 1, deadline, first_page, automatic);
}

bool viewer_view_t::prev_parent_dir_async(const path_t& path, int depth, DWORD deadline, bool last_page,
                                          bool automatic) {
  if (depth >= 5 || path.path.size() == 0) return false;
  if (automatic && ::lstrcmpiW(path.path.c_str(), opened.path.c_str()) == 0) return false;
  const std::wstring parent_text = filesys_t::get_parent_path(path.path.c_str());
  std::vector<path_t> siblings;
  if (!list_siblings(parent_text, &siblings)) return false;
  const int at = index_of(siblings, path);
  for (int i = at - 1; i >= 0; --i) {
    if (is_deadline_or_cancel(deadline)) return false;
    if (!siblings[i].is_folder()) continue;
    set_path_async(siblings[i], 2, false, nullptr, deadline);
    if (last_page) set_page(last_page_index(), true, false);
    return true;
  }
  // No earlier folder: back to the parent's own pictures, from its last file on.
  for (int i = static_cast<int>(siblings.size()) - 1; i >= 0; --i) {
    if (siblings[i].is_folder()) continue;
    set_path_async(siblings[i], 2, false, nullptr, deadline);
    if (last_page) set_page(last_page_index(), true, false);
    return true;
  }
  path_t parent;
  if (!filesys_t::inst()->make_path(parent, parent_text.c_str())) return false;
  return prev_parent_dir_async(parent, depth + 1, deadline, last_page, automatic);
}

}  // namespace g_t
