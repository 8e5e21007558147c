// The folder tree following the world: shell changes queue the open folders they touch or rewrite in
// place the paths below a renamed folder; playlist and saved-search changes refresh their items;
// overlay changes make the overlay thread look again. UI thread, under the program-wide lock, except
// that new paths are made without it (making a path waits for pool threads that take it).
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/idlist.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"

namespace g_t {

using item_t = tree_view_t::item_t;

namespace {

int count_items(const ITEMIDLIST* list) {
  int n = 0;
  for (const ITEMIDLIST* at = list; at && at->mkid.cb; at = ILNext(at)) ++n;
  return n;
}

// The last `n` items of a list (the whole list when it has fewer).
const ITEMIDLIST* last_items(const ITEMIDLIST* list, int n) {
  int skip = count_items(list) - n;
  const ITEMIDLIST* at = list;
  for (; skip > 0; --skip) at = ILNext(at);
  return at;
}

// `base` followed by `tail`.
void join_idl(idlist_buffer_t& out, const ITEMIDLIST* base, const ITEMIDLIST* tail) {
  idlist_buffer_t joined;
  joined.assign(base, idlist_size(base));
  joined.append(tail, idlist_size(tail));
  out = joined;
}

// Links whose target was not examined yet are examined, so that a walk under the lock knows which
// children are folders. Without the lock: examining a link may wait for pool threads that take it.
void resolve_pending_links(item_t* item) {
  for (item_t* child : item->children) {
    if (child->path.attributes & ATTR_LINK_PENDING) child->path.resolve_link();
    if (child->path.attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) resolve_pending_links(child);
  }
}

bool is_still_in(item_t* item, item_t* root) {
  for (item_t* up = item; up; up = up->parent)
    if (up == root) return true;
  return false;
}

}  // namespace

void tree_view_t::item_t::reset_icon() {
  if (icon) ::DestroyIcon(icon);
  icon = nullptr;
  icon_index = icon_index_fast = -1;
  overlay_index = icon_size = 0;
  overlay_loaded = 0;
  name_width = name_width_bold = 0;
}

int tree_view_t::item_t::get_path_depth() {
  if (path_depth_done) return path_depth;
  path_depth_done = 1;
  if (path.is_pl_item) return path_depth = 0;
  if (parent && !parent->path.is_pl_item && parent->path.is_filesystem() && parent->get_path_depth() != 0)
    return path_depth = parent->get_path_depth() + 1;
  const wchar_t* fs = path.get_fs_path();
  if (!fs[0]) return path_depth = 0;
  int slashes = 0;
  for (const wchar_t* c = fs; *c; ++c) slashes += *c == L'\\';
  return path_depth = slashes + 1;
}

int tree_view_t::item_t::update_max_path_depth() {
  int deepest = get_path_depth();
  for (item_t* child : children) deepest = std::max(deepest, child->update_max_path_depth());
  return max_path_depth = deepest;
}

void tree_view_t::item_t::update_by_path(tree_view_t* tree, const wchar_t* text, bool match) {
  if (!path.is_pl_item && is_open) {
    if (!match) {
      tree->push_update_item(this);
    } else if (_wcsicmp(path.get_fs_path(), text) == 0) {
      tree->push_update_item(this);
      return;
    }
  }
  // Pending links were resolved beforehand (resolve_pending_links): only folders are visited.
  for (item_t* child : children)
    if (child->path.attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) child->update_by_path(tree, text, match);
}

void tree_view_t::item_t::rename(const wchar_t* old_text, int depth, std::vector<item_t*>& found) {
  const bool takes_part = !path.is_pl_item && get_path_depth() == depth && path.get_fs_path()[0];
  if (!takes_part) {
    if (!parent) update_max_path_depth();
    for (item_t* child : children) child->rename(old_text, depth, found);
    return;
  }
  if (path.is_archive_member()) return;
  if (_wcsicmp(path.get_fs_path(), old_text) != 0) {
    // The old item can lie only below a folder that holds it. One listed child is enough to look
    // below: a folder renamed as the only child of its parent must not keep a stale path.
    if (!children.empty() && (!path.is_filesystem() || is_sub_path(path.get_fs_path(), old_text)))
      for (item_t* child : children)
        if (child->max_path_depth >= depth) child->rename(old_text, depth, found);
    return;
  }
  found.push_back(this);
}

void tree_view_t::item_t::rebase(const ITEMIDLIST* base_idl, int depth, const std::wstring& new_prefix,
                                 size_t old_len) {
  if (!path.is_pl_item) {
    const int kept = path.is_archive_member() ? depth - 1 : depth;
    if (path.idl.ptr && base_idl) join_idl(path.idl, base_idl, last_items(path.idl.get(), kept));
    if (path.container_len) {
      const int64_t moved = static_cast<int64_t>(path.container_len) + static_cast<int64_t>(new_prefix.size()) -
                            static_cast<int64_t>(old_len);
      path.container_len = static_cast<uint32_t>(std::max<int64_t>(moved, 0));
    }
    const std::wstring old_text = path.path.c_str();
    const std::wstring text = new_prefix + (old_text.size() > old_len ? old_text.substr(old_len) : std::wstring());
    path.path.assign(text.c_str(), text.size());
    path.fs_path_done = 0;
    path.fs_path.assign(L"");
  }
  for (item_t* child : children) child->rebase(base_idl, depth + 1, new_prefix, old_len);
}

void tree_view_t::rename_item(item_t* item, const ITEMIDLIST* new_idl) {
  wchar_t fs[MAX_PATH * 2] = {};
  if (!new_idl || !get_path_from_idlist(new_idl, fs)) return;
  std::wstring name;
  if (item->path.kind >= 3) {
    name = std::wstring(L"<") + fs + L">";
  } else {
    const wchar_t* slash = std::wcsrchr(fs, L'\\');
    name = slash ? slash + 1 : fs;
  }
  std::wstring text = filesys_t::get_parent_path(item->path.path.c_str());
  if (!text.empty()) text += L'\\';
  text += name;
  path_t made;
  if (!filesys_t::inst()->make_path(made, text.c_str())) return;  // without the lock
  lock_t lock(cs_t::inst());
  if (item->parent && !item->parent->path.is_pl_item && item->parent->path.idl.ptr && made.idl.ptr)
    join_idl(made.idl, item->parent->path.idl.get(), last_items(made.idl.get(), 1));
  const size_t old_len = std::wcslen(item->path.path.c_str());
  item->path = std::move(made);
  item->reset_icon();
  const std::wstring prefix = item->path.path.c_str();
  for (item_t* child : item->children) child->rebase(item->path.idl.get(), 1, prefix, old_len);
  if (item->parent) push_update_item(item->parent);
}

void tree_view_t::on_shell_change(change_notify_t::cn_event_t* ev) {
  if (!desktop) return;
  switch (ev->event) {
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER:
      if (ev->path1[0] && ev->path2[0]) {
        std::vector<item_t*> found;
        {
          lock_t lock(cs_t::inst());
          desktop->rename(ev->path1, static_cast<int>(ev->depth), found);
          for (item_t* item : found) item->add_ref();
        }
        // The new paths are made without the lock; an item that left the tree meanwhile is passed over.
        for (item_t* item : found) {
          if (is_still_in(item, desktop)) rename_item(item, ev->idl2);
          item->release();
        }
        if (!found.empty()) update_traverse();
      }
      break;
    case SHCNE_MEDIAINSERTED:
    case SHCNE_MEDIAREMOVED:
      if (ev->path1[0]) {
        std::vector<item_t*> found;
        {
          lock_t lock(cs_t::inst());
          desktop->rename(ev->path1, static_cast<int>(ev->depth), found);
          for (item_t* item : found) item->add_ref();
        }
        for (item_t* item : found) {
          if (is_still_in(item, desktop)) rename_item(item, ev->idl1);
          item->release();
        }
        if (!found.empty()) update_traverse();
      }
      break;
    case SHCNE_CREATE:
    case SHCNE_DELETE:
    case SHCNE_MKDIR:
    case SHCNE_RMDIR:
    case SHCNE_DRIVEREMOVED:
    case SHCNE_DRIVEADD: {
      std::wstring folder = ev->path1;
      const size_t slash = folder.rfind(L'\\');
      if (folder.empty() || slash == std::wstring::npos) break;
      folder.resize(slash);
      if (folder.empty()) break;
      resolve_pending_links(desktop);
      lock_t lock(cs_t::inst());
      desktop->update_by_path(this, folder.c_str(), true);
      break;
    }
    case SHCNE_UPDATEDIR:
      if (!ev->idl1) {
        resolve_pending_links(desktop);
        lock_t lock(cs_t::inst());
        desktop->update_by_path(this, ev->path1, false);
      }
      break;
    default:
      break;
  }
}

void tree_view_t::item_t::update_pl_items(tree_view_t* tree) {
  if (path.is_pl_item && path.pl_item && pl_seen_change != path.pl_item->change_count) {
    pl_item_t* node = path.pl_item;
    if (_wcsicmp(path.disp_name.c_str(), node->name.c_str()) != 0) {
      path.disp_name.assign(node->name.c_str());
      reset_icon();
    }
    const std::wstring full = node->get_fullpath();
    const bool text_differs = _wcsicmp(path.path.c_str(), full.c_str()) != 0;
    if (is_open) {
      if (text_differs) {
        path.path.assign(full.c_str(), full.size());
        reset_icon();
      }
      // Listing waits for pool threads, and this runs under the file system's lock: the re-listing
      // is queued and runs as soon as the lock is free.
      tree->push_update_item(this);
    } else if (text_differs) {
      update_pl_paths(this);
      reset_icon();
    }
    pl_seen_change = node->change_count;
  }
  for (item_t* child : children) child->update_pl_items(tree);
}

void tree_view_t::item_t::update_ev_items(tree_view_t* tree) {
  if (path.kind != 0 || path.path.c_str()[0]) return;
  for (item_t* child : children)
    if (child->path.kind == 1) tree->push_update_item(child);  // listed without the lock, as above
}

void tree_view_t::item_t::reset_overlays() {
  if (overlay_index > 4) overlay_loaded = 0;
  for (item_t* child : children) child->reset_overlays();
}

}  // namespace g_t
