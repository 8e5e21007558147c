// The per-window answers of the player and the playlist search. Any thread, under the program-wide
// section.
#include "filesys/playlist/pl_window_links.h"

#include "core/base/cs.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

// Keeps the callbacks through which each window's panes answer the playlist tree, one slot per
// window and question. The setters swap a slot under the program-wide section, and ask runs the
// plain queries inside that section. hold_playing_node calls its query only after leaving it,
// because that query takes the player's lock. An index out of range is ignored or answered with
// null.
struct links_t {
  pl_window_links_t::node_query_t playing[MAX_WINDOW];
  pl_window_links_t::node_query_t search_hit[MAX_WINDOW];
  pl_window_links_t::held_query_t playing_held[MAX_WINDOW];
};

links_t& links() {
  static links_t table;
  return table;
}

bool is_window(int wid) { return wid >= 0 && wid < MAX_WINDOW; }

// The pointer comes without a reference, so it is good only while the caller's lock keeps the node
// alive.
const pl_item_t* ask(pl_window_links_t::node_query_t (&queries)[MAX_WINDOW], int wid) {
  if (!is_window(wid)) return nullptr;
  lock_t l(cs_t::inst());
  return queries[wid] ? queries[wid]() : nullptr;
}

}  // namespace

void pl_window_links_t::set_playing_node(int wid, node_query_t query) {
  if (!is_window(wid)) return;
  lock_t l(cs_t::inst());
  links().playing[wid] = std::move(query);
}

void pl_window_links_t::set_search_hit(int wid, node_query_t query) {
  if (!is_window(wid)) return;
  lock_t l(cs_t::inst());
  links().search_hit[wid] = std::move(query);
}

void pl_window_links_t::set_playing_node_held(int wid, held_query_t query) {
  if (!is_window(wid)) return;
  lock_t l(cs_t::inst());
  links().playing_held[wid] = std::move(query);
}

pl_item_t* pl_window_links_t::hold_playing_node(int wid) {
  if (!is_window(wid)) return nullptr;
  held_query_t query;
  {
    lock_t l(cs_t::inst());
    // The copy keeps the callable alive if a setter replaces the slot once the section is left.
    query = links().playing_held[wid];
  }
  return query ? query() : nullptr;
}

pl_window_links_t::installed_t pl_window_links_t::installed(int wid) {
  installed_t answers;
  if (!is_window(wid)) return answers;
  lock_t l(cs_t::inst());
  answers.playing_node = static_cast<bool>(links().playing[wid]);
  answers.search_hit = static_cast<bool>(links().search_hit[wid]);
  answers.playing_node_held = static_cast<bool>(links().playing_held[wid]);
  return answers;
}

const pl_item_t* pl_window_links_t::playing_node(int wid) { return ask(links().playing, wid); }

const pl_item_t* pl_window_links_t::search_hit(int wid) { return ask(links().search_hit, wid); }

}  // namespace g_t
