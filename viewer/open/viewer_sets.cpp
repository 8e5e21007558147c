// The image viewer's view: a set of paths shown together through a "viewer temp" playlist node under
// the playlist root, which the view keeps a reference to until it is emptied. UI fiber.
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

void viewer_view_t::set_paths_async(path_t** paths, int count) {
  if (count <= 0) failed_a_sync();
  if (count == 1) {
    set_path_async(*paths[0], 0, true, nullptr, 0);
    return;
  }
  filesys_t* fs = filesys_t::inst();
  auto* node = new pl_item_t();
  node->name = L"viewer temp";
  node->unique_name = L"viewer temp";
  node->play_mode = pl_play_skip;
  bool refused = false;
  {
    lock_t l(fs->cs);
    for (int i = 0; i < count && !refused; ++i) {
      const path_t* target = paths[i];
      if (target->is_pl_item && target->pl_item) {
        // A playlist folder has no one item to show.
        if (!target->pl_item->is_path_assign) {
          refused = true;
          break;
        }
        target = &target->pl_item->path;
      }
      auto* child = new pl_item_t();
      child->is_path_assign = 1;
      child->play_mode = pl_play_skip;
      child->path = *target;
      child->name = target->disp_name;
      node->add_child(child);
      filesys_t::update_pl_item_unique_path_name(child);
    }
  }
  if (refused) {
    {
      lock_t l(fs->cs);
      node->release();
    }
    failed_a_sync();
  }
  pl_item_t* before = nullptr;
  {
    lock_t l(fs->cs);
    pl_item_t* root = fs->pl_root;
    if (root) {
      const int size = root->children_size();
      before = size > 0 ? root->children_at(size - 1) : root->temp[g_wid < MAX_WINDOW ? g_wid : MAX_WINDOW];
    }
  }
  if (!before) {
    lock_t l(fs->cs);
    node->release();
    failed_a_sync();
  }
  fs->insert_pl_items(before, &node, 1);
  node->ref_count.fetch_add(1);
  temp_items.push_back(node);
  path_t shown;
  const bool made = fs->make_path(shown, node->get_fullpath().c_str());
  {
    lock_t l(fs->cs);
    node->release();
  }
  if (!made) failed_a_sync();
  set_path_async(shown, 1, true, nullptr, 0);
}

}  // namespace g_t
