// The base of the undoable playlist commands kept in the file system's undo list, and the steps the
// tree commands share. UI thread, under the file system's lock unless a comment says otherwise.
#pragma once
#include <vector>

#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

struct filesys_t::pl_cmd_t {
  virtual ~pl_cmd_t() = default;
  virtual void redo() = 0;
  virtual void undo() = 0;
  virtual const wchar_t* name() = 0;
  // Runs outside the lock just before `redo()` (`undoing` clear) or `undo()` (set): the work that
  // waits for pool threads (folder listings, link checks) or takes a player's lock, neither of which
  // may happen inside the file system's lock.
  virtual void prepare(bool undoing) { (void)undoing; }
};

// Nodes a command names, each held with one reference for the command's lifetime.
class pl_held_nodes_t {
 public:
  pl_held_nodes_t() = default;
  pl_held_nodes_t(pl_item_t* const* nodes, int count);
  ~pl_held_nodes_t();
  pl_held_nodes_t(const pl_held_nodes_t&) = delete;
  pl_held_nodes_t& operator=(const pl_held_nodes_t&) = delete;

  void add(pl_item_t* node);  // takes a reference; null is kept as null
  const std::vector<pl_item_t*>& get() const { return nodes_; }
  size_t size() const { return nodes_.size(); }
  pl_item_t* operator[](size_t i) const { return nodes_[i]; }

 private:
  std::vector<pl_item_t*> nodes_;
};

// Takes `node` out of `parent`'s stored list when it is there: the parent's change is announced, the
// node's parent cleared and the tree's reference dropped. False when it was not there.
bool pl_take_out(filesys_t* fs, pl_item_t* parent, pl_item_t* node);
// Puts the nodes that are in no list into `parent` from position `pos` on (as the calling window sees
// the list), in order: each one's parent set, its unique name made, the tree's reference taken and
// the parent queued for the views.
void pl_put_in(filesys_t* fs, pl_item_t* parent, const std::vector<pl_item_t*>& nodes, int pos);
// Where `next` is in `parent`'s list as the calling window sees it; before the placeholder when it
// is there no longer, so that nodes put back never get lost.
int pl_position_or_end(pl_item_t* parent, pl_item_t* next);
// The child after the last of `nodes` in their parent (the first node's), as the calling window sees
// the list; null when the nodes are not all children of that parent, or a placeholder is among them.
pl_item_t* pl_next_after(pl_item_t* const* nodes, int count);

}  // namespace g_t
