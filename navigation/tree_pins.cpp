// The pinned folders in one tree: marking the pinned items (making the items along a pin's path that
// the tree lacks), the pin button's toggle, and the list put into the order of the shown rows. UI
// thread; marks and child lists change under the program-wide lock, paths are made without it.
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"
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

item_t* tree_view_t::make_pin_items(const wchar_t* text) {
  item_t* current = desktop;
  if (!current) return nullptr;
  std::wstring prefix;
  for (const std::wstring& component : filesys_t::parse_path(text)) {
    if (!prefix.empty()) prefix += L'\\';
    prefix += component;
    item_t* next = nullptr;
    for (item_t* child : current->children)
      if (same_pin_text(last_component(child->path.path.c_str()), component.c_str())) {
        next = child;
        break;
      }
    if (!next) {
      // Made without the lock (making a path waits for pool threads that take it); items made for
      // earlier components stay when a later one cannot be made.
      next = make_item(prefix.c_str(), nullptr);
      if (!next) return nullptr;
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

void tree_view_t::update_pin() {
  resolve_pins();
  std::vector<std::wstring> texts;
  {
    lock_t pins(get_pin_lock());
    for (pin_t* entry : get_pined_paths().entries)
      if (path_t* path = entry->get_path()) texts.push_back(path->path.c_str());
  }
  {
    lock_t lock(cs_t::inst());
    if (desktop) clear_pins(desktop);
  }
  for (const std::wstring& text : texts) {
    if (!desktop) break;
    item_t* item = same_pin_text(desktop->path.path.c_str(), text.c_str()) ? desktop : find_below(desktop, text.c_str());
    if (!item) item = make_pin_items(text.c_str());
    if (!item) continue;
    lock_t lock(cs_t::inst());
    item->is_pin = 1;
  }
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
