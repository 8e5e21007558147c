// Playlist nodes: the rows a window's playlist pane shows. Under the file system's lock.
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_window_links.h"

namespace g_t {

namespace {

struct row_walk_t {
  std::vector<pl_item_t*>& rows;
  int wid;
  const pl_item_t* playing;
  const pl_item_t* hit;

  bool is_marked(const pl_item_t* n) const { return n->is_pin || n == playing || n == hit; }

  // A closed node still shows when it leads to a marked entry that plays as an item.
  bool leads_to_marked_item(const pl_item_t* n) const {
    for (pl_item_t* child : *n)
      if (!child->is_placeholder && is_marked(child) && child->is_path_assign && !child->path.is_folder()) return true;
    return false;
  }

  void visit(pl_item_t* n, int level) {
    bool hidden = n->parent && !n->parent->is_open[wid] && !is_marked(n) && !leads_to_marked_item(n);
    if (!hidden) {
      n->view[wid].depth = level;
      n->ref_count.fetch_add(1);
      rows.push_back(n);
    }
    for (pl_item_t* child : *n) visit(child, hidden ? level : level + 1);
  }
};

}  // namespace

void pl_item_t::collect_rows(std::vector<pl_item_t*>& rows, int level) {
  int wid = g_wid;
  row_walk_t walk{rows, wid, pl_window_links_t::playing_node(wid), pl_window_links_t::search_hit(wid)};
  walk.visit(this, level);
}

}  // namespace g_t
