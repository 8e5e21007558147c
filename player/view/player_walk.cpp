// Walks through the playlist tree for the player: the first playable entry of a node, the entry
// after and before one by play mode and shuffle order, and the next and previous item commands.
// UI thread, inside async operations.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/view/player_seams.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"

namespace g_t {

namespace {

// The children of a node as the calling window sees them, each with a reference; released on leaving.
struct children_t {
  std::vector<pl_item_t*> list;
  ~children_t() {
    for (pl_item_t* c : list) c->release();
  }
  // Appends the children with one reference each. Both callers hold the lock, so the list cannot
  // change between reading a child and counting its reference.
  void take(const pl_item_t* node) {
    for (pl_item_t* c : node->get_children()) {
      c->ref_count.fetch_add(1);
      list.push_back(c);
    }
  }
};

pl_item_t* with_ref(pl_item_t* node) {
  node->ref_count.fetch_add(1);
  return node;
}

// The entries beside `item` under its parent, re-listed first, with where `item` stands among them in
// list and in shuffle order. Fails when `item` left the parent meanwhile.
struct siblings_t {
  children_t children;
  bool shuffle = false;
  int position = -1;
  int shuffle_order = 0;

  // Re-listing comes before the lock and may change the tree, so the item's place under `parent`
  // is checked again once the lock is held. `shuffle_order` stays 0 when the parent is not
  // shuffled.
  bool take(CRITICAL_SECTION* lock, pl_item_t* item, pl_item_t* parent) {
    filesys_t::inst()->update_pl_item_async(parent);
    reset_barrier();
    lock_t l(lock);
    if (!item->is_in_tree() || item->parent != parent) return false;
    position = parent->index_of(item);
    if (position < 0) return false;
    children.take(parent);
    shuffle = parent->is_shuffle != 0;
    if (shuffle) shuffle_order = item->shuffle_order;
    return true;
  }
};

// A walk that found no entry whose path can be built.
struct walk_ended_t {};

// Clears a flag when the scope ends.
struct busy_flag_t {
  bool& flag;
  ~busy_flag_t() { flag = false; }
};

}  // namespace

// Picks the lowest order above `after`, skipping placeholders. With orders 4, 0, 2, `after` 0
// gives the entry with 2, and `after` 4 gives null. The pointer carries no new reference; the
// caller's list keeps the entry alive.
pl_item_t* player_view_t::get_shuffle_next(std::vector<pl_item_t*>& children, int after) {
  pl_item_t* best = nullptr;
  for (pl_item_t* c : children)
    if (!c->is_placeholder && c->shuffle_order > after && (!best || c->shuffle_order < best->shuffle_order)) best = c;
  return best;
}

// The mirror of get_shuffle_next: the highest order below `before`. With orders 4, 0, 2, `before`
// 4 gives the entry with 2, and `before` 0 gives null.
pl_item_t* player_view_t::get_shuffle_prev(std::vector<pl_item_t*>& children, int before) {
  pl_item_t* best = nullptr;
  for (pl_item_t* c : children)
    if (!c->is_placeholder && c->shuffle_order < before && (!best || c->shuffle_order > best->shuffle_order)) best = c;
  return best;
}

// Descends depth first until it meets an entry that has a path of its own which is no folder. The
// result carries a reference the caller must release; null means nothing playable lies below.
// `resume` follows the remembered child names, `reverse` looks from the last child.
pl_item_t* player_view_t::get_item_async(pl_item_t* item, bool resume, bool reverse) {
  filesys_t* fs = filesys_t::inst();
  pl_hold_t hold(item);
  if (!resume && item->play_mode == pl_play_skip) return nullptr;
  if (item->is_path_assign && !item->path.is_folder()) return with_ref(item);
  fs->update_pl_item_async(item);
  reset_barrier();
  children_t children;
  bool shuffle = false;
  // Copied under the lock together with the child list, so the recursive calls below can run
  // without holding it.
  std::wstring current;
  {
    lock_t l(lock);
    children.take(item);
    shuffle = item->is_shuffle != 0;
    current = item->current_name.c_str();
  }
  // The remembered child is tried first, and its own remembered child in turn. When it is gone,
  // skipped or yields nothing, the ordinary search below takes over.
  if ((shuffle || resume) && !current.empty()) {
    for (pl_item_t* c : children.list)
      if (!c->is_placeholder && ::lstrcmpiW(c->unique_name.c_str(), current.c_str()) == 0 && c->play_mode != pl_play_skip)
        if (pl_item_t* found = get_item_async(c, true, false)) return found;
  }
  // Checked before the shuffle branch, so a reverse search goes through the children in list order
  // even when the node is shuffled.
  if (reverse) {
    for (auto it = children.list.rbegin(); it != children.list.rend(); ++it)
      if (!(*it)->is_placeholder && (*it)->play_mode != pl_play_skip)
        if (pl_item_t* found = get_item_async(*it, false, true)) return found;
    return nullptr;
  }
  if (!shuffle) {
    for (pl_item_t* c : children.list)
      if (!c->is_placeholder && c->play_mode != pl_play_skip)
        if (pl_item_t* found = get_item_async(c, false, false)) return found;
    return nullptr;
  }
  // With orders 0, 1 and 2, `after` runs -1, 0, 1 and tries each child once; `after` 2 finds no
  // candidate and ends the pass. do_shuffle runs only when the whole pass found nothing.
  for (int after = -1;; ++after) {
    pl_item_t* candidate = get_shuffle_next(children.list, after);
    if (!candidate) {
      fs->do_shuffle(item, nullptr);
      return nullptr;
    }
    if (pl_item_t* found = get_item_async(candidate, false, false)) return found;
  }
}

// Looks among the later siblings, then, with `ascend`, after the parent, and so on up to the root.
// A non-null result carries a reference for the caller. Null means stop mode, a vanished item or
// the end of the tree.
pl_item_t* player_view_t::next_item_async(pl_item_t* item, bool ascend, bool ignore_play_mode, bool preload_only) {
  filesys_t* fs = filesys_t::inst();
  pl_hold_t hold(item);
  if (!ignore_play_mode) {
    if (item->play_mode == pl_play_repeat) {
      lock_t l(lock);
      // With an empty name, get_item_async has no remembered child to resume in this node.
      item->current_name.clear();
      return with_ref(item);
    }
    if (item->play_mode == pl_play_stop) return nullptr;
  }
  pl_item_t* parent = item->parent;
  if (!parent) return nullptr;
  pl_hold_t parent_hold(parent);
  siblings_t siblings;
  if (!siblings.take(lock, item, parent)) return nullptr;
  children_t& children = siblings.children;
  const bool shuffle = siblings.shuffle;
  const int position = siblings.position;
  int number = siblings.shuffle_order;
  if (!shuffle) {
    for (size_t i = static_cast<size_t>(position) + 1; i < children.list.size(); ++i)
      if (!children.list[i]->is_placeholder)
        if (pl_item_t* found = get_item_async(children.list[i], false, false)) return found;
  } else {
    // Starts at the item's own order: from 1 among 0 to 3 it tries 2, then 3, then leaves the
    // loop.
    for (;; ++number) {
      pl_item_t* candidate = get_shuffle_next(children.list, number);
      if (!candidate) break;
      if (pl_item_t* found = get_item_async(candidate, false, false)) return found;
    }
    // A preload only looks ahead, so it must leave the shuffle order as it is.
    if (!preload_only) fs->do_shuffle(parent, nullptr);
  }
  // `ignore_play_mode` covers just the starting item. A parent in repeat or stop mode takes effect
  // even when the user asked for the next item.
  return ascend ? next_item_async(parent, true, false, preload_only) : nullptr;
}

// Unlike next_item_async it does not test for stop mode, and it goes up to the parent in every
// case. Unshuffled folders are entered from their last entry; in shuffle order a folder is entered
// from the front.
pl_item_t* player_view_t::prev_item_async(pl_item_t* item, bool ignore_play_mode) {
  pl_hold_t hold(item);
  if (!ignore_play_mode && item->play_mode == pl_play_repeat) {
    lock_t l(lock);
    item->current_name.clear();
    return with_ref(item);
  }
  pl_item_t* parent = item->parent;
  if (!parent) return nullptr;
  pl_hold_t parent_hold(parent);
  siblings_t siblings;
  if (!siblings.take(lock, item, parent)) return nullptr;
  children_t& children = siblings.children;
  const bool shuffle = siblings.shuffle;
  const int position = siblings.position;
  int number = siblings.shuffle_order;
  if (!shuffle) {
    for (int i = position - 1; i >= 0; --i)
      if (!children.list[static_cast<size_t>(i)]->is_placeholder)
        if (pl_item_t* found = get_item_async(children.list[static_cast<size_t>(i)], false, true)) return found;
  } else {
    for (;; --number) {
      pl_item_t* candidate = get_shuffle_prev(children.list, number);
      if (!candidate) break;
      if (pl_item_t* found = get_item_async(candidate, false, false)) return found;
    }
  }
  return prev_item_async(parent, false);
}

// Takes over the caller's reference to `candidate` and tries one entry after another until a path
// can be built. It returns after opening that path or when an entry answers itself, and throws
// walk_ended_t when the candidates run out, including when the first is null.
template <class Next>
void player_view_t::open_walk(pl_item_t* candidate, Next next, bool keep_preloads, bool preload_only) {
  while (candidate) {
    // Must come before the release, which could otherwise drop the last reference while the entry
    // is still in use.
    pl_hold_t hold(candidate);
    candidate->release();  // the walk's reference; `hold` keeps it for this turn
    reset_barrier();
    std::wstring text;
    {
      lock_t l(lock);
      // The text is the parent's full path, a backslash and the entry's unique name. Parent and
      // name are read under the lock; make_path runs after it is released.
      text = candidate->is_root || !candidate->parent
                 ? std::wstring(L"<Playlist>")
                 : candidate->parent->get_fullpath() + L"\\" + candidate->unique_name.c_str();
    }
    path_t p;
    bool made = false;
    a_wait([&] { made = filesys_t::inst()->make_path(p, text.c_str()); });
    if (made) {
      set_path_async(p, false, keep_preloads, preload_only, -1);
      return;
    }
    pl_item_t* following = next(candidate);
    // A candidate that answers itself (an entry in repeat mode) would be tried for ever.
    if (following == candidate) {
      following->release();
      return;
    }
    candidate = following;
  }
  throw walk_ended_t();
}

void player_view_t::next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only) {
  if (!preload_only) {
    // A second command during a running walk is dropped, not queued.
    if (next_busy) return;
    next_busy = true;
  }
  bool no_guard = false;
  // A preload gets a dummy flag; otherwise its end would clear `next_busy` under a command still
  // running.
  busy_flag_t clear{preload_only ? no_guard : next_busy};
  if (!keep_preloads) release_preloads();
  bool opened = false;
  if (current_item) {
    pl_item_t* candidate = next_item_async(current_item, true, ignore_play_mode, preload_only);
    try {
      open_walk(
          candidate,
          [&](pl_item_t* c) { return next_item_async(c, true, ignore_play_mode, preload_only); },
          keep_preloads, preload_only);
      opened = true;
    } catch (const walk_ended_t&) {
    }
  }
  // Reached with `opened` false when there is no current item or the walk ran out. An entry that
  // answered itself counts as opened, so full screen stays.
  if (!preload_only && !opened) {
    int exit_full_screen = 0;
    config_params_t::inst()->with_lock([&](const config_params_t& c) { exit_full_screen = c.player_is_exit_fullscreen; });
    if (exit_full_screen && player_seams_t::inst().leave_full_screen) player_seams_t::inst().leave_full_screen(wid);
  }
}

void player_view_t::prev_async() {
  if (prev_busy) return;
  release_preloads();
  prev_busy = true;
  busy_flag_t clear{prev_busy};
  if (!current_item) return;
  // Play mode is ignored for the current item, so going back leaves an entry in repeat mode. A
  // walk that runs out changes nothing further here.
  pl_item_t* candidate = prev_item_async(current_item, true);
  try {
    open_walk(
        candidate, [&](pl_item_t* c) { return prev_item_async(c, true); }, false, false);
  } catch (const walk_ended_t&) {
  }
}

}  // namespace g_t
