// The registered answers of the main windows and their panes, and the walk over the main windows in
// use. UI thread.
#include "filesys/view_links.h"

#include "core/async/wid_scope.h"
#include "core/base/cs.h"

namespace g_t {

view_links_t& view_links_t::inst() {
  static view_links_t links;
  return links;
}

void for_each_window_in_use(const std::function<void()>& fn) {
  view_links_t& links = view_links_t::inst();
  if (!links.main_windows) return;
  for (const main_window_entry_t& w : links.main_windows()) {
    if (w.state != window_in_use || w.wid < 0 || w.wid >= MAX_WINDOW) continue;
    wid_scope_t scope(w.wid);
    fn();
  }
}

void with_tree_locks(int side, const std::function<void()>& fn) {
  view_links_t& links = view_links_t::inst();
  lock_t tree(links.tree_lock ? links.tree_lock(side) : nullptr);
  lock_t fs(cs_t::inst());
  fn();
}

const wchar_t* ui_text(const wchar_t* key) {
  view_links_t& links = view_links_t::inst();
  return links.text ? links.text(key) : key;
}

}  // namespace g_t
