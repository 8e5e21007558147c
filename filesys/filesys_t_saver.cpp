// What the saver link sends of the file system: the playlist tree (kind 0) and the saved searches
// (kind 2). Runs on a saving thread under the file system's lock, as window 16.
#include "core/base/cs.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"

namespace g_t {

void filesys_t::serialize_playlist(byte_vector_t& out) {
  lock_t l(cs);
  if (!pl_root) return;
  pl_root->reset_is_save();
  pl_root->check_is_save();
  pl_root->serialize(out);
}

void filesys_t::serialize_ev_items(byte_vector_t& out) {
  lock_t l(cs);
  append_path_list_blob(out, ev_items);
}

void filesys_t::install_saver_sources(saver_t& link) {
  link.set_source(saver_playlist, [](byte_vector_t& out) { inst()->serialize_playlist(out); }, cs_t::inst());
  link.set_source(saver_everything, [](byte_vector_t& out) { inst()->serialize_ev_items(out); }, cs_t::inst());
}

}  // namespace g_t
