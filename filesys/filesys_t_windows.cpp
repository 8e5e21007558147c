// What the file system does for one main window: its "<Temporary>" node, opening and closing playlist
// nodes in it. UI thread, with the thread's window index set to the window.
#include <memory>

#include "core/async/a_sync.h"
#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

void filesys_t::attach_window() {
  TRACE_ENTER();
  const int wid = g_wid;
  TRACE(0 <= wid && wid < MAX_WINDOW);
  lock_t l(cs);
  if (!pl_root || pl_root->temp[wid]) return;
  auto* temp = new pl_item_t();
  temp->name.assign(L"<Temporary>");
  temp->unique_name.assign(L"<Temporary>");
  temp->parent = pl_root;
  temp->play_mode = pl_play_stop;
  temp->is_temp = 1;
  pl_root->temp[wid] = temp;
  pl_root->invalidate_window();
}

void filesys_t::detach_window() {
  TRACE_ENTER();
  const int wid = g_wid;
  TRACE(0 <= wid && wid < MAX_WINDOW);
  lock_t l(cs);
  pl_item_t* temp = pl_root ? pl_root->temp[wid] : nullptr;
  TRACE(temp);
  temp->parent = nullptr;
  pl_root->temp[wid] = nullptr;
  temp->release();
  pl_root->detach_window_state(wid);
}

bool filesys_t::open_pl_item_async(pl_item_t* node) {
  // Shared with the two operations below, which may outlive this one when it is cancelled.
  struct state_t {
    explicit state_t(pl_item_t* n) : node(n), hold(n) {}
    ~state_t() {
      if (parent) parent->release();
    }
    pl_item_t* node;
    pl_hold_t hold;
    pl_item_t* parent = nullptr;
    bool parent_open = true;
    bool updated = false;
  };
  auto state = std::make_shared<state_t>(node);
  const int wid = g_wid;
  {
    lock_t l(cs);
    if (node->is_open[wid]) return true;
    if ((state->parent = node->parent)) state->parent->ref_count.fetch_add(1);
  }
  if (fiber_t* f = g_fiber) f->window_mask = 0xFFFFFFFFu;
  if (state->parent) a_sync(1, false) << [this, state] { state->parent_open = open_pl_item_async(state->parent); };
  a_sync(1, false) << [this, state] { state->updated = update_pl_item_async(state->node); };
  barrier();
  if (!state->parent_open || !state->updated) return false;
  lock_t l(cs);
  node->mark_open();
  return true;
}

bool filesys_t::close_pl_item(pl_item_t* node) {
  {
    lock_t l(cs);
    node->mark_closed();
  }
  cleanup_pl_item();
  return true;
}

}  // namespace g_t
