// Listing the children of any folder-like item: the choice among shell folders, search results,
// links, archives and playlist nodes, and the listing of playlist nodes. Any thread that does not hold
// the file system's lock (shell listings and the search client wait for other threads).
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/shell/gc_records.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/shell/shell_listing.h"

namespace g_t {

namespace {

// Counted in records, not bytes: a playlist node with 10001 listed children takes a second block.
constexpr size_t playlist_block_size = 10000;

}  // namespace

// Picks one lister by the item's kind, and recurses for search results here and for links through
// get_children_link. Clearing `out` drops pointers without freeing the records, so the caller must
// have freed those of an earlier listing.
bool filesys_t::get_children(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only) {
  TRACE_ENTER();
  TRACE(record_size >= static_cast<int>(sizeof(path_t)));
  out->clear();
  if (folder->kind == 1 || folder->kind == 2) return get_children_search(folder, out, record_size, folders_only);
  if (folder->kind >= 3) {
    // A folder inside a search result: listed as the real folder, its children kept inside the
    // search's text.
    folder->everything_parse();
    if (!folder->idl.ptr) return false;
    // With kind 0 the copy passes the search branches on the recursive call and is listed as an
    // ordinary folder; `folder` itself keeps its kind, from which the children's is counted: 3
    // gives 4, which leads back into this branch when such a child is listed.
    path_t real = *folder;
    real.kind = 0;
    if (!get_children(&real, out, record_size, folders_only)) return false;
    for (gc_result_t* child : *out) child->path.kind = folder->kind + 1;
    return true;
  }
  if (folder->is_pl_item) return get_children_playlist(folder, out, record_size, folders_only);

  gc_sf_args_t args{folder, out, record_size, folders_only};
  get_children_sf(&args);
  // Separates "not a shell folder" from "a shell folder whose listing failed": a failure is
  // returned as it is, and the link and archive listers are not tried.
  if (args.is_shell_folder) return args.result;
  if (folder->attributes & SFGAO_LINK) return get_children_link(folder, out, record_size, folders_only);
  if (!folder->is_folder()) return false;
  return get_children_archive(folder, out, record_size, folders_only);
}

bool filesys_t::get_children_link(path_t* link, std::vector<gc_result_t*>* out, int record_size, bool folders_only) {
  path_t target;
  if (!expand_link(&target, link)) return false;
  if (!get_children(&target, out, record_size, folders_only)) return false;
  // The children move under the link's own text.
  const size_t target_len = target.path.size();
  // Container lengths count characters of the text, so they move with its prefix. Link "C:\a.lnk"
  // (8) to "D:\Music\Rock" (13) gives -5: a child "x.zip" with length 20 gets 15, again one past
  // its new text of 14.
  const int shift = static_cast<int>(link->path.size()) - static_cast<int>(target_len);
  for (gc_result_t* child : *out) {
    path_t& p = child->path;
    const wchar_t* below = p.path.c_str() + std::min(target_len, p.path.size());
    if (target_len && *below == L'\\') ++below;
    // Built in a string of its own because `below` points into the text that the assignment
    // replaces.
    std::wstring text = std::wstring(link->path.c_str()) + L"\\" + below;
    p.path.assign(text.c_str(), text.size());
    if (p.container_len && !(p.attributes & ATTR_LINK_PENDING))
      p.container_len = static_cast<uint32_t>(static_cast<int>(p.container_len) + shift);
  }
  return true;
}

bool filesys_t::update_pl_items_block(const wchar_t* text) {
  pl_item_t* node = get_pl_item(text);
  if (!node) return false;
  bool refreshed = update_pl_item_block(node, false);
  node->release();
  return refreshed;
}

bool filesys_t::get_children_playlist(path_t* folder, std::vector<gc_result_t*>* out, int record_size,
                                      bool folders_only) {
  if (!folder->is_folder()) return false;
  if (!update_pl_items_block(folder->path.c_str())) return false;
  // Declared outside the locked block, so records left over are freed after the lock is released,
  // on the early return too.
  gc_records_t records(playlist_block_size);
  {
    lock_t l(cs);
    pl_item_t* node = folder->pl_item;
    if (!node || node->is_update_failed) return false;
    const bool listed_is_virtual = !node->is_path_assign;
    for (pl_item_t* child : *node) {
      if (child->is_placeholder) continue;
      if (folders_only && child->is_path_assign && !is_folder_attr(child->path.attributes) &&
          !(child->path.attributes & SFGAO_LINK))
        continue;
      gc_result_t* record = gc_result_t::make(record_size);
      // Pushed before it is filled, so that an exception further down still frees it.
      records.push(record);
      path_t& p = record->path;
      p.path.assign(folder->path.c_str(), folder->path.size());
      p.path.append(L"\\");
      p.path.append(child->unique_name.c_str(), child->unique_name.size());
      p.disp_name = child->name;
      p.is_pl_item = 1;
      // The record's path holds a reference of its own, taken under the lock while the tree still
      // keeps the child alive.
      child->ref_count.fetch_add(1);
      p.pl_item = child;
      uint32_t attributes;
      if (!child->is_path_assign) {
        attributes = child->is_root ? SFGAO_FOLDER : SFGAO_FOLDER | SFGAO_CANRENAME;
        if (child->is_temp) attributes &= ~SFGAO_CANRENAME;
      } else {
        attributes = child->path.attributes | (listed_is_virtual ? SFGAO_CANDELETE : 0);
        // Rebased from the target's text to the playlist text: "D:\a.zip" (8) with length 9, shown
        // as "<Playlist>\a.zip" (16), gets 9 + 16 - 8 = 17. Zero means no container and stays
        // zero.
        if (child->path.container_len)
          p.container_len = static_cast<uint32_t>(static_cast<int>(child->path.container_len) +
                                                  static_cast<int>(p.path.size()) -
                                                  static_cast<int>(child->path.path.size()));
      }
      if (listed_is_virtual) attributes |= SFGAO_CANMOVE | SFGAO_CANDELETE;
      p.attributes = attributes;
      bool kept = !folders_only || is_folder_attr(attributes) || (attributes & SFGAO_LINK);
      // A pushed record starts as `dispose`, so without this mark it would be freed instead of
      // handed out. Using the front group alone keeps the node's own order.
      records.group(records.size() - 1) = kept ? gc_records_t::front : gc_records_t::dispose;
    }
  }
  records.hand_out(*out);
  return true;
}

}  // namespace g_t
