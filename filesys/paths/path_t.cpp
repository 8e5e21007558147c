// Lifetime and copying of item paths: a copy takes a reference of its own to a playlist node, a move
// takes the source's reference and open count over. Any thread.
#include "filesys/paths/path_t.h"

#include <utility>

#include "filesys/playlist/pl_item_t.h"

namespace g_t {

path_t::path_t(const path_t& o) { *this = o; }

path_t::path_t(path_t&& o) noexcept { *this = std::move(o); }

path_t::~path_t() { drop_node(); }

void path_t::drop_node() {
  if (!pl_item) return;
  if (holds_open_count) pl_item->open_count.fetch_sub(1);
  holds_open_count = 0;
  std::exchange(pl_item, nullptr)->release();
}

// `reserved` stays with its own object: it is restored from a record, never copied.
void path_t::copy_fields(const path_t& o) {
  idl = o.idl;
  path = o.path;
  container_len = o.container_len;
  disp_name = o.disp_name;
  is_pl_item = o.is_pl_item;
  kind = o.kind;
  attributes = o.attributes;
  fs_path_done = o.fs_path_done;
  fs_path = o.fs_path;
  is_fs = 0;
  is_fs_done = 0;
}

path_t& path_t::operator=(const path_t& o) {
  if (this == &o) return *this;
  copy_fields(o);
  pl_item_t* node = o.pl_item;
  if (node) node->ref_count.fetch_add(1);  // before the old one goes: the two may be the same node
  drop_node();
  pl_item = node;
  return *this;
}

path_t& path_t::operator=(path_t&& o) noexcept {
  if (this == &o) return *this;
  copy_fields(o);
  drop_node();
  pl_item = std::exchange(o.pl_item, nullptr);
  holds_open_count = std::exchange(o.holds_open_count, 0);
  return *this;
}

}  // namespace g_t
