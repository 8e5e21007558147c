// Playlist trees built by hand for tests: roots and virtual folders. Test thread.
#pragma once
#include "filesys/playlist/pl_item_t.h"

namespace g_t::test {

// A new "<Playlist>" root of no file system; the caller holds its one reference.
pl_item_t* new_pl_root();
// A new root installed as the file system's tree; the tree it replaces is released.
pl_item_t* install_pl_root();
// A virtual folder appended to `parent` (the tree holds its one reference).
pl_item_t* add_folder(pl_item_t* parent, const wchar_t* name);

}  // namespace g_t::test
