// What the playlist tree asks of each main window's panes: the node its player plays and the node its
// playlist search found. The panes register their answers; the tree asks under the file system's
// lock, and an answer may take the pane's own lock. Any thread.
#pragma once
#include <functional>

namespace g_t {

struct pl_item_t;

struct pl_window_links_t {
  using node_query_t = std::function<const pl_item_t*()>;

  // Replaces a window's answer (an empty function: none).
  static void set_playing_node(int wid, node_query_t query);
  static void set_search_hit(int wid, node_query_t query);

  // Null for a window without an answer and for window index 16.
  static const pl_item_t* playing_node(int wid);
  static const pl_item_t* search_hit(int wid);
};

}  // namespace g_t
