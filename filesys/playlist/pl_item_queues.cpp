// The playlist tree's two queues: refreshes handled in one batch 300 ms after the last newly queued
// node, and change notices fanned out to every view 10 ms after the last newly queued node. Pushes
// come from any thread; the batches run on the UI thread inside async operations.
#include <algorithm>

#include "core/async/a_sync.h"
#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"

namespace g_t {

namespace {

// Drops the references of a taken batch from `from` on, also when a step throws.
struct batch_refs_t {
  std::vector<pl_item_t*> nodes;
  size_t from = 0;
  ~batch_refs_t() {
    for (size_t i = from; i < nodes.size(); ++i) nodes[i]->release();
  }
};

bool queue(std::vector<pl_item_t*>& q, pl_item_t* node) {
  if (std::find(q.begin(), q.end(), node) != q.end()) return false;
  node->ref_count.fetch_add(1);
  q.push_back(node);
  return true;
}

}  // namespace

void filesys_t::push_update_pl_item(pl_item_t* node) {
  if (!node) return;
  lock_t l(cs);
  if (queue(update_queue, node)) arm_timer(refresh_timer, refresh_delay_ms);
}

void filesys_t::flush_update_pl_item_async() {
  if (fiber_t* f = g_fiber) f->window_mask = 0xFFFFFFFFu;
  ::KillTimer(window.get(), refresh_timer);
  batch_refs_t batch;
  {
    lock_t l(cs);
    batch.nodes.swap(update_queue);
  }
  // Each node is refreshed on its own: a folder that cannot be read fails only its own refresh.
  for (; batch.from < batch.nodes.size(); ++batch.from) {
    pl_item_t* node = batch.nodes[batch.from];
    try {
      update_pl_item_async(node);
    } catch (const failed_t&) {
      // The node is marked as failed; its views hear of it like of any change.
    }
    {
      lock_t l(cs);
      ++node->change_count;
    }
    push_on_update_pl_item(node);
    node->release();
  }
}

void filesys_t::push_on_update_pl_item(pl_item_t* node) {
  if (!node) return;
  lock_t l(cs);
  ++node->change_count;
  if (queue(on_update_queue, node)) arm_timer(change_timer, change_delay_ms);
}

void filesys_t::flush_on_update_pl_item() {
  ::KillTimer(window.get(), change_timer);
  batch_refs_t batch;
  {
    lock_t l(cs);
    batch.nodes.swap(on_update_queue);
  }
  view_links_t& links = view_links_t::inst();
  view_links_t::playlist_t& to = links.playlist;
  if (to.pins) to.pins();
  for_each_window_in_use([&] {
    if (to.filelist) to.filelist();
    for (int side = 0; side < side_count; ++side)
      if (to.tree) with_tree_locks(side, [&] { to.tree(side); });
    for (int side = 0; side < side_count; ++side)
      if (to.address) to.address(side);
    if (to.viewer) to.viewer();
  });
  update_playlist();
}

void filesys_t::get_undo_states(bool* undo_enabled, bool* redo_enabled) {
  lock_t l(cs);
  *undo_enabled = undo_pos != 0;
  *redo_enabled = undo_pos != static_cast<int32_t>(undo_list.size());
}

void filesys_t::update_playlist() {
  bool undo_enabled, redo_enabled;
  get_undo_states(&undo_enabled, &redo_enabled);
  auto& pane = view_links_t::inst().playlist.pane;
  if (!pane) return;
  for_each_window_in_use([&] { pane(undo_enabled, redo_enabled); });
}

}  // namespace g_t
