// Refreshing a path entry's children from its folder, inside async operations and synchronously, and
// examining the tree's pending links. UI thread and any thread that does not hold the file system's
// lock: listings and links are resolved outside it, the tree is changed under it.
#include "core/async/a_sync.h"
#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Frees the records of a listing that nobody took over.
struct fresh_guard_t {
  // A reference to the caller's list, so whatever is still in it when the scope ends is freed,
  // also when an exception leaves the function.
  std::vector<filesys_t::gc_result_t*>& fresh;
  ~fresh_guard_t() { filesys_t::gc_result_t::free_all(fresh); }
};

bool is_folder_attr(uint32_t attributes) { return (attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0; }

}  // namespace

// The target was resolved from a copy without the lock, so it is taken only if the node is still
// assigned, still pending and still has the same text. Otherwise a change made meanwhile would be
// overwritten.
void filesys_t::write_back_target(pl_item_t* node, const path_t& resolved) {
  lock_t l(cs);
  path_t& target = node->path;
  if (!node->is_path_assign || !(target.attributes & ATTR_LINK_PENDING) ||
      wcscmp(target.path.c_str(), resolved.path.c_str()) != 0)
    return;
  target.attributes = resolved.attributes;
  target.container_len = resolved.container_len;
  if (!target.idl.ptr) target.idl = resolved.idl;
}

// Works in three steps: copy the pending targets under the lock, resolve the copies without it,
// then write each back under it. nodes and targets run in parallel by index.
void filesys_t::resolve_links(const std::function<void(std::vector<pl_item_t*>&)>& collect) {
  std::vector<pl_item_t*> nodes;
  std::vector<path_t> targets;
  {
    lock_t l(cs);
    std::vector<pl_item_t*> all;
    collect(all);
    for (pl_item_t* node : all) {
      if (!node->is_path_assign || !(node->path.attributes & ATTR_LINK_PENDING)) continue;
      // Keeps the node alive while the lock is released; given back after its write-back.
      node->ref_count.fetch_add(1);
      nodes.push_back(node);
      targets.push_back(node->path);
    }
  }
  for (path_t& target : targets) target.resolve_link();
  for (size_t i = 0; i < nodes.size(); ++i) {
    write_back_target(nodes[i], targets[i]);
    nodes[i]->release();
  }
}

void filesys_t::resolve_tree_links() {
  resolve_links([this](std::vector<pl_item_t*>& out) {
    std::function<void(pl_item_t*)> walk = [&](pl_item_t* node) {
      out.push_back(node);
      if (node->is_root)
        for (pl_item_t* t : node->temp)
          if (t) walk(t);
      for (pl_item_t* child : node->children)
        if (!child->is_placeholder) walk(child);
    };
    if (pl_root) walk(pl_root);
  });
}

bool filesys_t::update_pl_item_async(pl_item_t* node, bool) {
  pl_hold_t hold(node);
  path_t target;
  {
    lock_t l(cs);
    if (!node->is_path_assign) return true;
    target = node->path;
  }
  if (fiber_t* f = g_fiber) f->window_mask = 0xFFFFFFFFu;
  bool folder = false;
  a_wait([&] {
    if (target.attributes & ATTR_LINK_PENDING) {
      target.everything_parse();
      target.resolve_link();
    }
    folder = is_folder_attr(target.attributes);
  });
  // Stored before the folder test, so a link that leads to a plain file is not examined again
  // either.
  write_back_target(node, target);
  if (!folder) return false;

  std::vector<gc_result_t*> fresh;
  fresh_guard_t guard{fresh};
  bool listed = false;
  a_wait([&] { listed = get_children(&target, &fresh, sizeof(pl_item_t), false); });
  {
    lock_t l(cs);
    if (!listed) node->is_update_failed = 1;
    // Set after a failed listing too, so a later update_pl_item_block without force returns at
    // once.
    node->is_updated = 1;
  }
  // Leaves before the children are touched, so the node keeps the ones it had.
  if (!listed) throw failed_t();
  barrier();
  return update_pl_item_children(node, fresh);
}

// True also when there was nothing to do: the node has no target, or was updated before and force
// is off. Unlike the async form, a failed listing returns false and leaves is_updated alone.
bool filesys_t::update_pl_item_block(pl_item_t* node, bool force) {
  pl_hold_t hold(node);
  path_t target;
  {
    lock_t l(cs);
    if (!node->is_path_assign || (!force && node->is_updated)) return true;
    target = node->path;
  }
  // Asked of the copy without the lock, since examining a pending link may wait; the answer is
  // then stored in the node.
  bool folder = target.is_folder();
  write_back_target(node, target);
  if (!folder) return false;
  std::vector<gc_result_t*> fresh;
  fresh_guard_t guard{fresh};
  if (!get_children(&target, &fresh, sizeof(pl_item_t), false)) {
    lock_t l(cs);
    node->is_update_failed = 1;
    return false;
  }
  {
    lock_t l(cs);
    node->is_updated = 1;
  }
  return update_pl_item_children(node, fresh);
}

}  // namespace g_t
