// The overlay reload pass that follows a burst of item and folder updates: every view loads again the
// overlay icons it shows above the index 4. UI thread.
#include "core/base/cs.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/search/everything_t.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"

namespace g_t {

void change_notify_t::overlay_pass() {
  everything_t::suspend_t searches;

  filesys_t* fs = filesys_t::inst();
  {
    lock_t l(fs->cs);
    if (fs->pl_root) fs->pl_root->reset_overlays();
  }
  view_links_t& links = view_links_t::inst();
  view_links_t::overlays_t& to = links.overlays;
  for_each_window_in_use([&] {
    if (to.filelist) to.filelist();
    if (to.address) to.address();
    for (int side = 0; side < side_count; ++side) {
      if (!to.tree) continue;
      lock_t tree(links.tree_lock ? links.tree_lock(side) : nullptr);
      to.tree(side);
    }
    if (to.playlist) to.playlist();
  });
}

}  // namespace g_t
