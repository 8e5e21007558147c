// The saved Everything searches: adding and removing queries, and announcing the change to the
// playlist nodes that show them, to every main window's panes and to the saver. UI thread.
#include <algorithm>
#include <cwchar>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"

namespace g_t {

namespace {

// Erases the first saved search equal to `query` without regard to case.
void erase_first(std::vector<std::wstring>& items, const wchar_t* query) {
  auto at = std::find_if(items.begin(), items.end(),
                         [&](const std::wstring& item) { return _wcsicmp(item.c_str(), query) == 0; });
  if (at != items.end()) items.erase(at);
}

}  // namespace

void filesys_t::add_ev_item(const wchar_t* query) {
  {
    lock_t l(cs);
    for (const std::wstring& item : ev_items)
      if (_wcsicmp(item.c_str(), query) == 0) return;
    ev_items.emplace_back(query);
  }
  announce_ev_items();
}

void filesys_t::remove_ev_item(const wchar_t* query) {
  {
    lock_t l(cs);
    erase_first(ev_items, query);
  }
  announce_ev_items();
}

void filesys_t::remove_ev_items(path_t** paths, int count) {
  {
    lock_t l(cs);
    // A saved search's path is "<Everything>\" and its query, which is also its display name.
    for (int i = 0; i < count; ++i) erase_first(ev_items, paths[i]->disp_name.c_str());
  }
  announce_ev_items();
}

void filesys_t::announce_ev_items() {
  on_update_ev_items();
  view_links_t::ev_items_t& to = view_links_t::inst().ev_items;
  for_each_window_in_use([&] {
    if (to.filelist) to.filelist();
    for (int side = 0; side < side_count; ++side)
      if (to.address) to.address(side);
    for (int side = 0; side < side_count; ++side)
      if (to.tree) with_tree_locks(side, [&] { to.tree(side); });
  });
  set_dirty(saver_everything);
}

}  // namespace g_t
