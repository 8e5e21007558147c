// "<Playlist>" texts and the nodes they name: the path of a node, the node of a text (making the
// missing entries below a node assigned to a folder) and the assigned node a text runs through. Any
// thread; the tree is read and changed under the file system's lock, item paths are resolved outside it.
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

constexpr wchar_t playlist_root_text[] = L"<Playlist>";

std::wstring joined(const std::vector<std::wstring>& parts, size_t from, size_t to) {
  std::wstring out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += L'\\';
    out += parts[i];
  }
  return out;
}

// Drops a reference that was taken under the lock when the scope ends.
struct node_ref_t {
  explicit node_ref_t(pl_item_t* node) : node(node) {}
  ~node_ref_t() { node->release(); }
  node_ref_t(const node_ref_t&) = delete;
  node_ref_t& operator=(const node_ref_t&) = delete;
  pl_item_t* node;
};

}  // namespace

bool filesys_t::make_path_from_pl_item(path_t& out, pl_item_t* node) {
  lock_t l(cs);
  {
    path_t empty;
    out = std::move(empty);
  }
  if (!node->is_root && !node->parent) return false;
  out.is_pl_item = 1;
  out.disp_name = node->name;
  std::wstring text = node->get_fullpath();
  out.path.assign(text.c_str(), text.size());
  node->ref_count.fetch_add(1);
  out.pl_item = node;
  if (node->is_path_assign) {
    out.attributes = node->path.attributes;
  } else {
    out.attributes = node->is_root ? SFGAO_FOLDER : SFGAO_FOLDER | SFGAO_CANRENAME;
    if (node->is_temp) out.attributes &= ~SFGAO_CANRENAME;
  }
  if (node->parent && !node->parent->is_path_assign) out.attributes |= SFGAO_CANMOVE | SFGAO_CANDELETE;
  return true;
}

pl_item_t* filesys_t::get_assigned_root_pl_item(const wchar_t* text, std::wstring* rest) {
  lock_t l(cs);
  rest->clear();
  if (!pl_root) return nullptr;
  std::vector<std::wstring> parts = parse_path(text);
  for (size_t k = 1; k <= parts.size(); ++k) {
    if (_wcsicmp(parts[0].c_str(), pl_root->unique_name.c_str()) != 0) return nullptr;
    if (k == 1) continue;  // the root itself is never assigned
    std::wstring below = joined(parts, 1, k);
    pl_item_t* found = nullptr;
    for (pl_item_t* child : *pl_root) {
      if (child->is_placeholder) continue;
      if ((found = child->find_path(below.c_str()))) break;
    }
    if (!found) return nullptr;
    if (found->is_path_assign) {
      *rest = joined(parts, k, parts.size());
      return found;
    }
  }
  return nullptr;
}

pl_item_t* filesys_t::get_pl_item(const wchar_t* text) {
  if (!text || (_wcsicmp(text, playlist_root_text) != 0 && _wcsnicmp(text, L"<Playlist>\\", 11) != 0)) return nullptr;
  // Nodes are looked up and inserted under the lock; the paths of new entries are resolved without it,
  // and the walk is done again before inserting, since the tree may have changed meanwhile.
  for (;;) {
    std::vector<std::wstring> parts;
    std::wstring base;    // the assigned node's own path text
    size_t existing = 0;  // components below it that have nodes already
    pl_item_t* entry = nullptr;
    {
      lock_t l(cs);
      if (!pl_root) return nullptr;
      if (pl_item_t* found = pl_root->find_path(text)) {
        found->ref_count.fetch_add(1);
        return found;
      }
      std::wstring rest;
      entry = get_assigned_root_pl_item(text, &rest);
      if (!entry) return nullptr;
      entry->ref_count.fetch_add(1);
      base = entry->path.path.c_str();
      parts = parse_path(rest.c_str());
      for (pl_item_t* node = entry; existing < parts.size(); ++existing)
        if (!(node = node->find_child(parts[existing].c_str()))) break;
    }
    node_ref_t hold(entry);

    // A component whose path cannot be made ends the chain there: the nodes above it are still made.
    std::vector<path_t> made(parts.size());
    std::wstring so_far = base;
    size_t usable = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
      so_far += L"\\" + parts[i];
      if (i >= existing && !make_path(made[i], so_far.c_str())) {
        usable = i;
        break;
      }
    }

    lock_t l(cs);
    if (!entry->is_in_tree()) return nullptr;
    pl_item_t* node = entry;
    size_t i = 0;
    for (; i < usable; ++i) {
      if (pl_item_t* child = node->find_child(parts[i].c_str())) {
        node = child;
        continue;
      }
      if (i < existing) break;  // a node found before is gone meanwhile: its path was not made
      auto* child = new pl_item_t();
      child->path = std::move(made[i]);
      child->name = child->path.disp_name;
      child->unique_name.assign(find_last_name(child->path.path.c_str()));
      child->is_path_assign = 1;
      if (child->path.attributes & (SFGAO_FOLDER | SFGAO_STORAGE | SFGAO_LINK)) child->play_mode = pl_play_skip;
      node->add_child(child);
      node = child;
    }
    if (i < usable) continue;
    if (usable < parts.size()) return nullptr;
    node->ref_count.fetch_add(1);
    return node;
  }
}

}  // namespace g_t
