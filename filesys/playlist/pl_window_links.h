// What the playlist tree asks of each main window's panes: the node its player plays and the node its
// playlist search found. The panes register their answers; the tree asks under the file system's
// lock, and an answer may take the pane's own lock. Any thread. The shuffle asks for the playing node
// with a reference instead, outside the file system's lock: a player's lock comes before it.
#pragma once
#include <functional>

namespace g_t {

struct pl_item_t;

struct pl_window_links_t {
  using node_query_t = std::function<const pl_item_t*()>;
  // Answers under the player's own lock with a reference for the caller (null: nothing plays).
  using held_query_t = std::function<pl_item_t*()>;

  // Replaces a window's answer (an empty function: none).
  static void set_playing_node(int wid, node_query_t query);
  static void set_search_hit(int wid, node_query_t query);
  static void set_playing_node_held(int wid, held_query_t query);

  // Null for a window without an answer and for window index 16.
  static const pl_item_t* playing_node(int wid);
  static const pl_item_t* search_hit(int wid);
  // The node the window's player plays, with a reference for the caller; asked without the file
  // system's lock, which the caller must not hold.
  static pl_item_t* hold_playing_node(int wid);

  // Which answers window `wid` has, so the program's installer can be checked for every window.
  struct installed_t {
    bool playing_node = false;
    bool search_hit = false;
    bool playing_node_held = false;
  };
  static installed_t installed(int wid);
};

}  // namespace g_t
