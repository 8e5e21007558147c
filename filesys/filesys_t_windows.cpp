// What the file system keeps per main window: its temporary playlist. UI thread, for the main window in
// g_wid.
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"

namespace g_t {

void filesys_t::attach_window() {
  lock_t lock(cs);
  int wid = g_wid;
  TRACE(pl_root && wid >= 0 && wid < MAX_WINDOW);
  if (pl_root->temp[wid]) return;
  auto* node = new pl_item_t();
  node->name.assign(L"<Temporary>");
  node->unique_name.assign(L"<Temporary>");
  node->play_mode = pl_play_stop;
  node->is_temp = 1;
  node->parent = pl_root;
  pl_root->temp[wid] = node;
  pl_root->invalidate_window();
}

void filesys_t::detach_window() {
  lock_t lock(cs);
  int wid = g_wid;
  TRACE(pl_root && wid >= 0 && wid < MAX_WINDOW);
  pl_item_t* temp = pl_root->temp[wid];
  TRACE(temp);
  temp->parent = nullptr;
  temp->release();
  pl_root->temp[wid] = nullptr;
  pl_root->detach_window_state(wid);
}

}  // namespace g_t
