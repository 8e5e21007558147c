// The data object of dragged playlist entries: the file object of their targets when every entry
// stands for a file or folder, else a bare one; both carry the entries. UI thread.
#include <vector>

#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/dnd/data_object.h"

namespace g_t {

data_object_base_t* pl_item_t::create_data_object(pl_item_t** nodes, int count, DWORD* effects) {
  filesys_t* fs = filesys_t::inst();
  bool all_assigned = true, parents_assigned = true;
  std::vector<path_t> targets;
  {
    lock_t l(fs->cs);
    for (int i = 0; i < count; ++i) {
      if (!nodes[i]->is_path_assign) all_assigned = false;
      if (nodes[i]->parent && !nodes[i]->parent->is_path_assign) parents_assigned = false;
    }
    if (all_assigned)
      for (int i = 0; i < count; ++i) targets.push_back(nodes[i]->path);
  }
  data_object_base_t* object = nullptr;
  if (all_assigned && count > 0) {
    std::vector<path_t*> pointers;
    for (path_t& target : targets) pointers.push_back(&target);
    object = data_object_base_t::create_data_object(pointers.data(), count, effects);
    // Moving the file away would leave an entry of a playlist that no folder holds behind.
    if (object && !parents_assigned) *effects &= ~static_cast<DWORD>(DROPEFFECT_MOVE);
  }
  if (!object) object = new data_object_base_t();
  *effects |= DROPEFFECT_COPY | DROPEFFECT_LINK | PL_EFFECT_PLAYLIST | DROPEFFECT_SCROLL;
  object->is_pl_items = true;
  object->wid = g_wid;
  lock_t l(fs->cs);
  for (int i = 0; i < count; ++i) {
    nodes[i]->ref_count.fetch_add(1);
    object->pl_items.push_back(nodes[i]);
  }
  return object;
}

}  // namespace g_t
