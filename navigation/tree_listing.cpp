// The folder tree's items made from the file system's paths and listings. UI or pool thread.
#include "navigation/tree_listing.h"

#include <windows.h>

#include <utility>

#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

using item_t = tree_view_t::item_t;

bool same_path_text(const wchar_t* a, const wchar_t* b) {
  return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

item_t* make_root_item() {
  auto* root = new item_t();
  if (!filesys_t::inst()->make_path(root->path, L"")) root->path = path_t();
  return root;
}

item_t* make_item(const wchar_t* text, item_t* parent) {
  auto* item = new item_t();
  if (!filesys_t::inst()->make_path(item->path, text)) {
    delete item;
    return nullptr;
  }
  item->parent = parent;
  return item;
}

bool list_child_folders(path_t* folder, item_t* parent, std::vector<item_t*>& out) {
  using result_t = filesys_t::gc_result_t;
  std::vector<result_t*> records;
  if (!filesys_t::inst()->get_children(folder, &records, static_cast<int>(sizeof(path_t)), true)) {
    result_t::free_all(records);
    return false;
  }
  out.reserve(out.size() + records.size());
  for (result_t* record : records) {
    auto* item = new item_t();
    item->path = std::move(record->path);
    item->parent = parent;
    out.push_back(item);
  }
  result_t::free_all(records);
  return true;
}

void update_pl_paths(item_t* item) {
  if (!item->path.is_pl_item || !item->path.pl_item) return;
  std::wstring full = item->path.pl_item->get_fullpath();
  item->path.path.assign(full.c_str());
  for (item_t* child : item->children) update_pl_paths(child);
}

}  // namespace g_t
