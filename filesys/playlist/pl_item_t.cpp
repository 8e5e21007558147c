// Playlist nodes: construction with the placeholder, references, and the children as the calling
// window sees them. Callers hold the file system's lock for everything but the reference counts.
#include "filesys/playlist/pl_item_t.h"

#include <cwchar>

#include "core/base/trace.h"
#include "filesys/filesys_t.h"

namespace g_t {

// The placeholder is built with `placeholder` set, so the nesting ends after one level. Every
// other node starts with a non-empty list whose last entry is the placeholder, which
// children_back() and add_child() rely on.
pl_item_t::pl_item_t(bool root, bool placeholder) {
  is_root = root;
  is_placeholder = placeholder;
  if (!placeholder) {
    auto* last = new pl_item_t(false, true);
    last->parent = this;
    children.push_back(last);
  }
}

pl_item_t::~pl_item_t() {
  for (window_view_t& v : view)
    if (v.icon) ::DestroyIcon(v.icon);
}

void pl_item_t::release() {
  // fetch_sub returns the count before the drop, so 1 means this call gave up the last reference.
  if (ref_count.fetch_sub(1) != 1) return;
  TRACE_ENTER();
  TRACE(!parent);
  // Only the tree's reference to each child is dropped. A child held elsewhere lives on with its
  // own subtree, so its parent pointer must not keep naming the node deleted below.
  for (pl_item_t* child : children) {
    child->parent = nullptr;
    child->release();
  }
  for (pl_item_t*& t : temp) {
    if (!t) continue;
    t->parent = nullptr;
    t->release();
    t = nullptr;
  }
  delete this;
}

pl_item_t* pl_item_t::temp_of_window() const {
  int wid = g_wid;
  return wid >= 0 && wid <= MAX_WINDOW ? temp[wid] : nullptr;
}

int pl_item_t::children_size() const { return static_cast<int>(children.size()) + (temp_of_window() ? 1 : 0); }

pl_item_t* pl_item_t::children_at(int i) const {
  if (pl_item_t* t = temp_of_window()) {
    if (i == 0) return t;
    --i;
  }
  return children[static_cast<size_t>(i)];
}

pl_item_t* pl_item_t::children_back() const { return children.back(); }

void pl_item_t::children_insert(int i, pl_item_t* node) {
  // `i` counts as the calling window sees the list. With a temporary node in front, 3 means stored
  // slot 2, while 0 and 1 both mean stored slot 0. The parent is left for the caller to set.
  if (temp_of_window() && i > 0) --i;
  children.insert(children.begin() + i, node);
}

std::vector<pl_item_t*> pl_item_t::get_children() const {
  std::vector<pl_item_t*> out;
  out.reserve(static_cast<size_t>(children_size()));
  for (pl_item_t* child : *this) out.push_back(child);
  return out;
}

// The index is in the calling window's view: its temporary node is 0 and shifts the stored
// children by one.
int pl_item_t::index_of(const pl_item_t* node) const {
  int n = children_size();
  for (int i = 0; i < n; ++i)
    if (children_at(i) == node) return i;
  return -1;
}

void pl_item_t::add_child(pl_item_t* node) {
  children.insert(children.end() - 1, node);
  node->parent = this;
}

pl_item_t* pl_item_t::find_child(const wchar_t* text) const {
  for (pl_item_t* child : *this)
    if (!child->is_placeholder && _wcsicmp(child->unique_name.c_str(), text) == 0) return child;
  return nullptr;
}

namespace {

pl_item_t* find_components(pl_item_t* node, const std::vector<std::wstring>& parts, size_t at) {
  if (_wcsicmp(parts[at].c_str(), node->unique_name.c_str()) != 0) return nullptr;
  if (at + 1 == parts.size()) return node;
  for (pl_item_t* child : *node) {
    if (child->is_placeholder) continue;
    // Siblings may share a unique name, so a dead end below one of them goes on to the next.
    if (pl_item_t* found = find_components(child, parts, at + 1)) return found;
  }
  return nullptr;
}

}  // namespace

pl_item_t* pl_item_t::find_path(const wchar_t* text) {
  std::vector<std::wstring> parts = filesys_t::parse_path(text);
  if (parts.empty()) return this;
  return find_components(this, parts, 0);
}

std::wstring pl_item_t::get_fullpath() const {
  // A detached node gives the same text as the root; is_in_tree() tells them apart.
  if (is_root || !parent) return L"<Playlist>";
  return parent->get_fullpath() + L"\\" + unique_name.c_str();
}

bool pl_item_t::is_in_tree() const {
  for (const pl_item_t* n = this; n; n = n->parent)
    if (n->is_root) return true;
  return false;
}

bool pl_item_t::is_window_child() const {
  int wid = g_wid;
  if (wid < 0 || wid >= MAX_WINDOW) return false;
  // Climbs until an ancestor, or the node itself, sits in this window's temporary slot, so
  // descendants of the temporary node count too.
  for (const pl_item_t* n = this; n->parent; n = n->parent)
    if (n->parent->temp[wid] == n) return true;
  return false;
}

}  // namespace g_t
