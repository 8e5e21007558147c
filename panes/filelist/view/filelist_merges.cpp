// The file-list view follows playlist edits, saved-search changes and shell changes by merging them
// into its items, without a new listing. UI thread. Paths are made outside the program-wide lock (making
// one may wait for pool threads that take it); the item list changes under it.
#include <shlwapi.h>

#include <cwchar>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

namespace {

bool same_text(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }

// Path texts compared without regard to case.
struct nocase_hash_t {
  // Hashes the lower-case letters, because texts that nocase_equal_t calls equal must have equal
  // hashes; otherwise the set would miss "A.txt" when asked for "a.txt".
  size_t operator()(const std::wstring& s) const {
    size_t h = 1469598103u;
    for (wchar_t c : s) h = (h ^ static_cast<size_t>(::towlower(c))) * 16777619u;
    return h;
  }
};
struct nocase_equal_t {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return same_text(a.c_str(), b.c_str()); }
};
using text_set_t = std::unordered_set<std::wstring, nocase_hash_t, nocase_equal_t>;

}  // namespace

// Takes item i out and moves every index the view keeps, so that each still means the same item.
// The caller holds the view lock and passes a valid i. With the focus on 3 and item 1 removed, the
// shift rule gives focus 2 and the clear rule -1.
void filelist_view_t::remove_item(int i, focus_rule_t rule) {
  item_t* item = items[i];
  items.erase(items.begin() + i);
  if (focus_index == i) {
    focus_index = -1;
  } else if (focus_index > i) {
    focus_index = rule == focus_rule_t::shift ? focus_index - 1 : -1;
  }
  // The anchor stays on its item, so that a later range selection never reaches past the list.
  if (anchor_index == i) {
    anchor_index = -1;
  } else if (anchor_index > i) {
    --anchor_index;
  }
  // The flags are read while the list's hold still keeps the item alive; drop_from_list below may
  // destroy it.
  if (item->info_done) ::InterlockedDecrement(reinterpret_cast<volatile LONG*>(&info_count));
  if (item->fast_info_done) ::InterlockedDecrement(reinterpret_cast<volatile LONG*>(&fast_info_count));
  // The two tests differ on purpose. From a span of 2 to 5, removing 1 gives 1 to 4, removing 2 or
  // 4 gives 2 to 4. From a span of 2 to 2, removing 2 gives 2 to 1, which is empty and gets
  // cleared below.
  if (select_first != -1 && select_first > i) --select_first;
  if (select_last != -1 && select_last >= i) --select_last;
  // Only an empty span is cleared: a span of one item that stays still holds that selected item.
  if (select_first > select_last) select_first = select_last = -1;
  // The rename goes with its item; a later item's stays on it as it moves up.
  if (i == edit_index) {
    cancel_edit_name();
    edit_index = -1;
  } else if (edit_index > i) {
    --edit_index;
  }
  // Copied before the item may be destroyed. list_pos numbers the items without gaps whatever
  // their order in `items`, so every higher number moves down by one.
  const int32_t pos = item->list_pos;
  item->drop_from_list();
  for (item_t* it : items)
    if (it->list_pos > pos) --it->list_pos;
}

// Puts a fresh item in the old one's place. Its index and list_pos stay, so focus, anchor and span
// need no change; only a rename in progress on it is cancelled. The caller holds the view lock.
// The counters drop because the fresh item has no file information yet.
void filelist_view_t::replace_item(int i, item_t* fresh) {
  item_t* old = items[i];
  if (old->info_done) ::InterlockedDecrement(reinterpret_cast<volatile LONG*>(&info_count));
  if (old->fast_info_done) ::InterlockedDecrement(reinterpret_cast<volatile LONG*>(&fast_info_count));
  if (i == edit_index) {
    cancel_edit_name();
    edit_index = -1;
  }
  fresh->list_pos = old->list_pos;
  items[i] = fresh;
  old->drop_from_list();
}

void filelist_view_t::append_item(item_t* fresh) {
  // Taken before the item is added, so the first item gets 0 and the numbering stays free of gaps.
  // The list takes over the item's first hold.
  fresh->list_pos = static_cast<int32_t>(items.size());
  items.push_back(fresh);
}

// Compares the shown playlist's children with the items by node pointer: items without a child go,
// changed ones are rebuilt, and children without an item are appended. Nothing is done when the
// node's change count is the one already merged.
void filelist_view_t::on_update_playlist() {
  filesys_t* fs = filesys_t::inst();
  {
    lock_t fs_hold(fs->cs);
    if (!path.is_pl_item || !pl_node || pl_node->change_count == pl_node_seen) return;
  }
  {
    // The view lock comes before the file system's, as in on_update_ev_items; keep this order,
    // since threads taking them the other way round could block each other.
    lock_t hold(lock);
    lock_t fs_hold(fs->cs);
    path_t fresh_path;
    // Leaves pl_node_seen as it was, so the next call tries again.
    if (!fs->make_path_from_pl_item(fresh_path, pl_node)) return;
    path = std::move(fresh_path);
    // The flag marks a path that already holds an open count on its node, so that the count isn't
    // raised twice.
    if (!path.holds_open_count) {
      pl_node->open_count.fetch_add(1);
      path.holds_open_count = 1;
    }
    // The children as this window sees them; true once an item stands for the child.
    std::unordered_map<pl_item_t*, bool> children;
    // The map has no order of its own; this list keeps the playlist's order for the children
    // appended later.
    std::vector<pl_item_t*> order;
    for (pl_item_t* child : *pl_node) {
      if (child->is_placeholder) continue;
      children.emplace(child, false);
      order.push_back(child);
    }
    for (int i = 0; i < static_cast<int>(items.size());) {
      item_t* item = items[i];
      if (item->overlay > 4) item->overlay_done = 0;
      auto found = item->path.is_pl_item ? children.find(item->path.pl_item) : children.end();
      if (found == children.end()) {
        // i stays as it is, because the next item has moved into this place.
        remove_item(i, focus_rule_t::shift);
        continue;
      }
      found->second = true;
      pl_item_t* node = found->first;
      // The node has changed since the item was made. If no new path can be made, the old item
      // stays with its old pl_seen, so the next merge tries again.
      if (item->pl_seen != node->change_count) {
        item_t* fresh = new item_t();
        if (fs->make_path_from_pl_item(fresh->path, node)) {
          fresh->pl_seen = node->change_count;
          replace_item(i, fresh);
        } else {
          fresh->release();
        }
      }
      ++i;
    }
    for (pl_item_t* child : order) {
      if (children[child]) continue;
      item_t* fresh = new item_t();
      if (!fs->make_path_from_pl_item(fresh->path, child)) {
        fresh->release();
        continue;
      }
      fresh->pl_seen = child->change_count;
      append_item(fresh);
    }
    // Noted in the same hold in which the children were read, so an edit made afterwards differs
    // from it and starts another merge.
    pl_node_seen = pl_node->change_count;
  }
  update_scroll_range(false);
}

// Works in three steps: match and remove under the locks, make the missing items without them,
// then append under the view lock. Only the view that lists the saved searches (kind 1) takes
// part.
void filelist_view_t::on_update_ev_items() {
  if (path.kind != 1) return;
  filesys_t* fs = filesys_t::inst();
  std::vector<std::wstring> missing;
  {
    lock_t hold(lock);
    lock_t fs_hold(fs->cs);
    text_set_t names(fs->ev_items.begin(), fs->ev_items.end());
    for (int i = 0; i < static_cast<int>(items.size());) {
      auto found = names.find(items[i]->path.disp_name.c_str());
      if (found != names.end()) {
        // A matched name leaves the set, so what remains at the end has no item yet, and a second
        // item of the same name would be removed.
        names.erase(found);
        ++i;
      } else {
        remove_item(i, focus_rule_t::shift);
      }
    }
    // Goes over the saved list instead of the set, which has no order, so that new items are
    // appended in the saved order.
    for (const std::wstring& query : fs->ev_items)
      if (names.count(query)) missing.push_back(query);
  }
  // Made outside the lock; a query of any length gets its whole text.
  std::vector<item_t*> made;
  for (const std::wstring& query : missing) {
    item_t* fresh = new item_t();
    const std::wstring text = L"<Everything>\\" + query;
    if (fs->make_path(fresh->path, text.c_str())) {
      made.push_back(fresh);
    } else {
      fresh->release();
    }
  }
  {
    lock_t hold(lock);
    for (item_t* fresh : made) append_item(fresh);
  }
  update_scroll_range(false);
}

// Lists the folder again and merges the result by path text. The listing and the new items are
// made first and the view changes last, so a failure on the way leaves the items as they were.
void filelist_view_t::on_update_dir() {
  filesys_t* fs = filesys_t::inst();
  std::vector<filesys_t::gc_result_t*> listed;
  if (!fs->get_children(&path, &listed, sizeof(filesys_t::gc_result_t), false)) {
    filesys_t::gc_result_t::free_all(listed);
    return;
  }
  text_set_t known;
  {
    lock_t hold(lock);
    for (item_t* item : items) known.insert(item->path.path.c_str());
  }
  text_set_t seen;
  std::vector<item_t*> made;
  for (filesys_t::gc_result_t* record : listed) {
    const std::wstring text = record->path.path.c_str();
    if (known.count(text)) {
      seen.insert(text);
      continue;
    }
    item_t* fresh = item_t::create(record->path.idl.get(), &path);
    if (!fresh) {
      // One item that cannot be made stops the whole merge: nothing is removed on half a picture.
      for (item_t* m : made) m->release();
      filesys_t::gc_result_t::free_all(listed);
      return;
    }
    made.push_back(fresh);
  }
  // `seen` holds copies of the texts, so the records are no longer needed.
  filesys_t::gc_result_t::free_all(listed);
  {
    lock_t hold(lock);
    // Marked before the new items are appended: those start with stale 0 and are not in `seen`, so
    // marking them too would remove them again at once.
    for (item_t* item : items) item->stale = seen.count(item->path.path.c_str()) ? 0 : 1;
    for (item_t* fresh : made) append_item(fresh);
    for (int i = 0; i < static_cast<int>(items.size());) {
      if (items[i]->stale) {
        remove_item(i, focus_rule_t::clear);
      } else {
        ++i;
      }
    }
  }
  update_scroll_range(false);
}

// Handles first a rename that may concern the shown folder's own path, then events about a child,
// which is found by its name. Playlists are left to on_update_playlist.
void filelist_view_t::on_shell_change(change_notify_t::cn_event_t* ev) {
  if (path.is_pl_item) return;
  const int32_t code = ev->event;
  if (code == SHCNE_UPDATEDIR) {
    if (!ev->idl1) on_update_dir();
    return;
  }
  const bool renames = code == SHCNE_RENAMEITEM || code == SHCNE_RENAMEFOLDER;
  const bool media = code == SHCNE_MEDIAINSERTED || code == SHCNE_MEDIAREMOVED;
  if ((renames || media) && ev->path1[0] && ev->path2[0]) {
    path_t moved;
    if (rename_path_filesystem(&moved, &path, ev->path1, ev->path2) != -1) {
      lock_t hold(lock);
      // Must come before the move below: it needs the length of the old path and the contents of
      // `moved`, and the move changes both.
      on_rename_filesystem(moved.idl.get(), moved.path.c_str(), static_cast<int>(path.path.size()));
      path = std::move(moved);
    }
  }
  // From here on only events about a direct child of the shown folder.
  if (!ev->path1[0]) return;
  std::wstring folder = path.get_fs_path();
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.empty()) return;
  // Points into the event's own text, as does the lambda's copy, so the event has to outlive this
  // call.
  const wchar_t* name = ::PathFindFileNameW(ev->path1);
  // The text in front of the name: "C:\a\b.txt" gives "C:\a\", and the loop after it leaves "C:\a"
  // to compare with the folder.
  std::wstring parent(static_cast<const wchar_t*>(ev->path1), name);
  while (!parent.empty() && parent.back() == L'\\') parent.pop_back();
  if (!same_text(parent.c_str(), folder.c_str())) return;
  // Gives the index of the child named in path1, or -1. It walks the items, so call it only under
  // the view lock.
  auto index_of_name = [this, name] {
    for (size_t i = 0; i < items.size(); ++i)
      if (same_text(items[i]->path.disp_name.c_str(), name)) return static_cast<int>(i);
    return -1;
  };

  if (code == SHCNE_CREATE || code == SHCNE_MKDIR || code == SHCNE_DRIVEADD) {
    {
      lock_t hold(lock);
      // The item is already listed, so a repeated event adds no second one.
      if (index_of_name() >= 0) return;
    }
    item_t* fresh = item_t::create(ev->idl1, &path);
    if (!fresh) return;
    {
      lock_t hold(lock);
      append_item(fresh);
    }
    update_scroll_range(false);
  } else if (code == SHCNE_DELETE || code == SHCNE_RMDIR || code == SHCNE_DRIVEREMOVED) {
    {
      lock_t hold(lock);
      int i = index_of_name();
      if (i >= 0) remove_item(i, focus_rule_t::clear);
    }
    update_scroll_range(false);
  } else if (renames || media) {
    // A rename carries the new item in idl2, a media event its only one in idl1. The row is looked
    // up by the old name in path1, and replace_item keeps the renamed item in its place.
    item_t* fresh = item_t::create(renames ? ev->idl2 : ev->idl1, &path);
    if (!fresh) return;
    {
      lock_t hold(lock);
      int i = index_of_name();
      if (i < 0) {
        // The old name isn't listed, so there is nothing to replace; the fresh item was never in
        // the list, and its only hold is dropped here.
        fresh->release();
        return;
      }
      replace_item(i, fresh);
    }
    update_scroll_range(false);
  }
}

}  // namespace g_t
