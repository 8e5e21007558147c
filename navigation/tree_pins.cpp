// The pinned folders in one tree: marking the pinned items (making the items along a pin's path that
// the tree lacks), the pin button's toggle, and the list put into the order of the shown rows. UI
// thread; marks and child lists change under the program-wide lock. The paths of missing items are
// made on a pool thread, since a slow server or plug-in must not hold the window, and linked when the
// tree is told they are there.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"

namespace g_t {

using item_t = tree_view_t::item_t;
using pin_t = tree_view_t::pin_t;

namespace {

void clear_pins(item_t* item) {
  item->is_pin = 0;
  for (item_t* child : item->children) clear_pins(child);
}

// The first item below `item` (an item before its children) whose path text is `text`.
item_t* find_below(item_t* item, const wchar_t* text) {
  for (item_t* child : item->children) {
    if (tree_view_t::same_pin_text(child->path.path.c_str(), text)) return child;
    if (item_t* found = find_below(child, text)) return found;
  }
  return nullptr;
}

// The text behind the last backslash outside angle brackets, scanning from the end; the whole text
// when there is none.
const wchar_t* last_component(const wchar_t* text) {
  int depth = 0;
  for (size_t i = std::wcslen(text); i > 0; --i) {
    const wchar_t c = text[i - 1];
    if (c == L'>') ++depth;
    else if (c == L'<' && depth > 0) --depth;
    else if (c == L'\\' && depth == 0) return text + i;
  }
  return text;
}

}  // namespace

item_t* tree_view_t::make_pin_items(const wchar_t* text, std::vector<std::pair<std::wstring, path_t>>& made,
                                    std::vector<std::wstring>& wanted) {
  item_t* current = desktop;
  if (!current) return nullptr;
  const std::vector<std::wstring> components = filesys_t::parse_path(text);
  std::wstring prefix;
  for (size_t i = 0; i < components.size(); ++i) {
    if (!prefix.empty()) prefix += L'\\';
    prefix += components[i];
    item_t* next = nullptr;
    for (item_t* child : current->children)
      if (same_pin_text(last_component(child->path.path.c_str()), components[i].c_str())) {
        next = child;
        break;
      }
    if (!next) {
      auto found = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == prefix; });
      if (found == made.end()) {
        // Items linked for earlier components stay; the rest comes once its paths are made.
        for (std::wstring rest = prefix;; ) {
          wanted.push_back(rest);
          if (++i == components.size()) break;
          rest += L'\\' + components[i];
        }
        return nullptr;
      }
      next = new item_t();
      next->path = std::move(found->second);
      made.erase(found);
      lock_t lock(cs_t::inst());
      if (next->path.is_pl_item && next->path.pl_item) next->pl_seen_change = next->path.pl_item->change_count;
      next->parent = current;
      next->level = current->level + 1;
      current->children.push_back(next);
    }
    current = next;
  }
  return current;
}

void tree_view_t::make_pin_paths(std::vector<std::wstring> wanted) {
  {
    lock_t lock(cs_t::inst());
    // The answer brings the tree back here, and what is still missing is asked for then.
    if (pin_paths_pending) return;
    pin_paths_pending = true;
  }
  tree_view_t* tree = this;
  thread_pool_t::thread_t* job = thread_pool_t::inst().run([tree, wanted = std::move(wanted)] {
    std::vector<std::pair<std::wstring, path_t>> made;
    std::vector<std::wstring> failed;
    for (const std::wstring& text : wanted) {
      // Pins that share a missing folder ask for it each.
      if (std::any_of(made.begin(), made.end(), [&](const auto& m) { return m.first == text; })) continue;
      // Below a prefix that could not be made nothing can be.
      const bool below_failed = std::any_of(failed.begin(), failed.end(), [&](const std::wstring& f) {
        return text.size() > f.size() && text.compare(0, f.size(), f) == 0 && text[f.size()] == L'\\';
      });
      path_t path;
      if (!below_failed && filesys_t::inst()->make_path(path, text.c_str()))
        made.emplace_back(text, std::move(path));
      else
        failed.push_back(text);
    }
    lock_t lock(cs_t::inst());
    if (!is_live_tree(tree)) return;
    tree->pin_paths_pending = false;
    // Nothing made, nothing to link: no message, so a pin that cannot be made asks no more until the
    // pins are marked again for another reason.
    if (made.empty()) return;
    for (auto& m : made) tree->made_pin_paths.push_back(std::move(m));
    if (tree->pin_update_posted) return;
    ::PostMessageW(tree->handle.get(), pins_changed_message, 0, 0);
    tree->pin_update_posted = 1;
  });
  if (job) {
    job->release();
    return;
  }
  lock_t lock(cs_t::inst());
  pin_paths_pending = false;
}

void tree_view_t::update_pin() {
  resolve_pins();
  std::vector<std::wstring> texts;
  {
    lock_t pins(get_pin_lock());
    for (pin_t* entry : get_pined_paths().entries)
      if (path_t* path = entry->get_path()) texts.push_back(path->path.c_str());
  }
  std::vector<std::pair<std::wstring, path_t>> made;
  {
    lock_t lock(cs_t::inst());
    made.swap(made_pin_paths);
    if (desktop) clear_pins(desktop);
  }
  std::vector<std::wstring> wanted;
  for (const std::wstring& text : texts) {
    if (!desktop) break;
    item_t* item = same_pin_text(desktop->path.path.c_str(), text.c_str()) ? desktop : find_below(desktop, text.c_str());
    if (!item) item = make_pin_items(text.c_str(), made, wanted);
    if (!item) continue;
    lock_t lock(cs_t::inst());
    item->is_pin = 1;
  }
  if (!wanted.empty()) make_pin_paths(std::move(wanted));
  update_traverse();
}

void tree_view_t::reorder_pins() {
  bool changed = false;
  {
    lock_t pins(get_pin_lock());
    std::vector<pin_t*>& entries = get_pined_paths().entries;
    std::vector<pin_t*> work;
    work.swap(entries);
    for (item_t* item : flat_list) {
      for (size_t i = 0; i < work.size(); ++i) {
        if (!same_pin_text(work[i]->text.c_str(), item->path.path.c_str())) continue;
        if (i != 0) changed = true;
        entries.push_back(work[i]);
        work.erase(work.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
    entries.insert(entries.end(), work.begin(), work.end());
  }
  if (changed) mark_pins_changed();
}

void tree_view_t::toggle_pin_async(item_t* item) {
  const bool pinned = item->is_pin != 0;
  a_sync(1, false) << [pinned, path = item->path]() mutable {
    if (pinned)
      remove_pin_async(path.path.c_str());
    else
      add_pin_async(&path);
  };
}

}  // namespace g_t
