// Refreshing a path entry's children from its folder. UI thread and pool threads, without the file
// system's lock.
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"

namespace g_t {

// No entry is refreshed yet: a path entry lists the children the tree already holds.
bool filesys_t::update_pl_item_block(pl_item_t*, bool) { return true; }

}  // namespace g_t
