// What the saver link sends of the file system: the playlist tree (kind 0) and the saved searches
// (kind 2), and the link that changes mark. The sources run on a saving thread under the file
// system's lock, as window 16; marks come from any thread.
#include <atomic>

#include "core/base/cs.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

std::atomic<saver_t*> installed_link{nullptr};

}  // namespace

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

void filesys_t::set_dirty(saver_kind_t kind) {
  if (saver_t* link = installed_link.load()) link->set_dirty(kind);
}

void filesys_t::install_saver_sources(saver_t& link) {
  installed_link = &link;
  if (!inst()->playlist_savable) link.keep_off(saver_playlist);
  if (!inst()->ev_items_savable) link.keep_off(saver_everything);
  link.set_source(saver_playlist, [](byte_vector_t& out) { inst()->serialize_playlist(out); }, cs_t::inst());
  link.set_source(saver_everything, [](byte_vector_t& out) { inst()->serialize_ev_items(out); }, cs_t::inst());
}

}  // namespace g_t
