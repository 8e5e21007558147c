// The undo list: performing a command, undo and redo, and the steps the tree commands share. UI
// thread; the list and the tree change under the file system's lock.
#include <algorithm>

#include "core/base/cs.h"
#include "filesys/playlist/pl_cmd.h"

namespace g_t {

pl_held_nodes_t::pl_held_nodes_t(pl_item_t* const* nodes, int count) {
  nodes_.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) add(nodes[i]);
}

pl_held_nodes_t::~pl_held_nodes_t() {
  for (pl_item_t* node : nodes_)
    if (node) node->release();
}

void pl_held_nodes_t::add(pl_item_t* node) {
  if (node) node->ref_count.fetch_add(1);
  nodes_.push_back(node);
}

bool pl_take_out(filesys_t* fs, pl_item_t* parent, pl_item_t* node) {
  if (!parent || !node || node->is_placeholder) return false;
  auto it = std::find(parent->children.begin(), parent->children.end(), node);
  if (it == parent->children.end()) return false;
  parent->children.erase(it);
  fs->push_on_update_pl_item(parent);  // counts the change
  node->parent = nullptr;
  node->release();  // the tree's reference; the command still holds one
  return true;
}

void pl_put_in(filesys_t* fs, pl_item_t* parent, const std::vector<pl_item_t*>& nodes, int pos) {
  for (pl_item_t* node : nodes) {
    // A node that is in a list already would end up in two.
    if (!node || node->parent) continue;
    ++parent->change_count;
    parent->children_insert(pos++, node);
    node->parent = parent;
    filesys_t::update_pl_item_unique_path_name(node);
    node->ref_count.fetch_add(1);  // the tree's reference
    fs->push_on_update_pl_item(parent);
  }
}

int pl_position_or_end(pl_item_t* parent, pl_item_t* next) {
  int pos = next ? parent->index_of(next) : -1;
  return pos >= 0 ? pos : parent->children_size() - 1;
}

pl_item_t* pl_next_after(pl_item_t* const* nodes, int count) {
  if (count <= 0 || !nodes[0] || !nodes[0]->parent) return nullptr;
  pl_item_t* parent = nodes[0]->parent;
  for (int i = 0; i < count; ++i)
    if (!nodes[i] || nodes[i]->parent != parent || nodes[i]->is_placeholder) return nullptr;
  int last = parent->index_of(nodes[count - 1]);
  if (last < 0 || last + 1 >= parent->children_size()) return nullptr;
  return parent->children_at(last + 1);
}

bool filesys_t::perform_pl_cmd(const std::function<pl_cmd_t*()>& build, bool flush) {
  pl_cmd_t* command;
  {
    lock_t l(cs);
    command = build();
  }
  if (!command) return false;
  command->prepare(false);
  {
    lock_t l(cs);
    for (size_t i = static_cast<size_t>(undo_pos); i < undo_list.size(); ++i) delete undo_list[i];
    undo_list.resize(static_cast<size_t>(undo_pos));
    command->redo();
    undo_list.push_back(command);
    ++undo_pos;
  }
  update_playlist();
  if (flush) flush_on_update_pl_item();
  return true;
}

void filesys_t::undo_pl() {
  pl_cmd_t* command = nullptr;
  {
    lock_t l(cs);
    if (undo_pos > 0) command = undo_list[static_cast<size_t>(undo_pos - 1)];
  }
  if (!command) {
    update_playlist();
    return;
  }
  command->prepare(true);
  {
    lock_t l(cs);
    --undo_pos;
    command->undo();
  }
  update_playlist();
  flush_on_update_pl_item();
}

void filesys_t::redo_pl() {
  pl_cmd_t* command = nullptr;
  {
    lock_t l(cs);
    if (undo_pos < static_cast<int32_t>(undo_list.size())) command = undo_list[static_cast<size_t>(undo_pos)];
  }
  if (!command) {
    update_playlist();
    return;
  }
  command->prepare(false);
  {
    lock_t l(cs);
    command->redo();
    ++undo_pos;
  }
  update_playlist();
  flush_on_update_pl_item();
}

}  // namespace g_t
