// Playlist trees built by hand for tests. Test thread.
#include "tests/support/playlist_nodes.h"

#include "core/base/cs.h"
#include "filesys/filesys_t.h"

namespace g_t::test {

pl_item_t* new_pl_root() {
  auto* root = new pl_item_t(true);
  root->name.assign(L"<Playlist>");
  root->unique_name.assign(L"<Playlist>");
  return root;
}

pl_item_t* install_pl_root() {
  filesys_t* fs = filesys_t::inst();
  pl_item_t* root = new_pl_root();
  lock_t l(fs->cs);
  if (fs->pl_root) fs->pl_root->release();
  fs->pl_root = root;
  return root;
}

pl_item_t* add_folder(pl_item_t* parent, const wchar_t* name) {
  auto* node = new pl_item_t();
  node->name.assign(name);
  node->unique_name.assign(name);
  parent->add_child(node);
  return node;
}

}  // namespace g_t::test
