// Undoable edits of the tree's shape: renaming, moving, inserting and deleting nodes. UI thread, under
// the file system's lock.
#include "core/base/cs.h"
#include "core/clients/saver_protocol.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/view_links.h"

namespace g_t {

namespace {

// Whether the target is one of the nodes or lies below one: moving them before it would take the
// target's own list out of the tree, or hang a node below itself.
bool target_inside(pl_item_t* target, pl_item_t* const* nodes, int count) {
  for (const pl_item_t* n = target; n; n = n->parent)
    for (int i = 0; i < count; ++i)
      if (nodes[i] == n) return true;
  return false;
}

}  // namespace

void filesys_t::rename_pl_item(pl_item_t* node, const wchar_t* new_name) {
  struct pl_rename_cmd_t : pl_cmd_t {
    pl_rename_cmd_t(filesys_t* f, pl_item_t* n, const wchar_t* text) : fs(f), nodes(&n, 1), new_name(text) {
      old_name = n->name.c_str();
    }
    void set(const std::wstring& text) {
      pl_item_t* node = nodes[0];
      if (node->parent) ++node->parent->change_count;
      ++node->change_count;
      node->name.assign(text.c_str(), text.size());
      update_pl_item_unique_path_name(node);
      fs->push_on_update_pl_item(node->parent);
      set_dirty(saver_playlist);
    }
    void redo() override { set(new_name); }
    void undo() override { set(old_name); }
    const wchar_t* name() override { return L"rename"; }

    filesys_t* fs;
    pl_held_nodes_t nodes;
    std::wstring new_name;
    std::wstring old_name;
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return new pl_rename_cmd_t(this, node, new_name); }, true);
}

bool filesys_t::move_pl_items(pl_item_t* target, pl_item_t** nodes, int count) {
  struct pl_move_cmd_t : pl_cmd_t {
    pl_move_cmd_t(filesys_t* f, pl_item_t* t, pl_item_t** n, int count, pl_item_t* next_node)
        : fs(f), moved(n, count) {
      refs.add(t);
      refs.add(t->parent);
      refs.add(next_node);
      refs.add(n[0]->parent);
    }
    pl_item_t* target() const { return refs[0]; }
    pl_item_t* dest() const { return refs[1]; }
    pl_item_t* next() const { return refs[2]; }
    pl_item_t* source() const { return refs[3]; }

    void redo() override {
      saved_sort_mode = dest()->sort_mode;
      if (dest()->index_of(target()) < 0) return;
      for (pl_item_t* node : moved.get()) pl_take_out(fs, source(), node);
      dest()->sort_mode = pl_sort_custom;
      int pos = dest()->index_of(target());
      if (pos < 0) return;
      pl_put_in(fs, dest(), moved.get(), pos);
      set_dirty(saver_playlist);
    }
    void undo() override {
      dest()->sort_mode = saved_sort_mode;
      for (pl_item_t* node : moved.get()) pl_take_out(fs, dest(), node);
      pl_put_in(fs, source(), moved.get(), pl_position_or_end(source(), next()));
      set_dirty(saver_playlist);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"移動");
      return text.c_str();
    }

    filesys_t* fs;
    pl_held_nodes_t moved;
    pl_held_nodes_t refs;  // target, destination parent, next node, source parent
    pl_sort_mode_t saved_sort_mode = pl_sort_name;
  };
  return perform_pl_cmd(
      [&]() -> pl_cmd_t* {
        if (!target || !target->parent || target_inside(target, nodes, count)) return nullptr;
        pl_item_t* next = pl_next_after(nodes, count);
        return next ? new pl_move_cmd_t(this, target, nodes, count, next) : nullptr;
      },
      true);
}

void filesys_t::insert_pl_items(pl_item_t* target, pl_item_t** nodes, int count) {
  struct pl_insert_cmd_t : pl_cmd_t {
    pl_insert_cmd_t(filesys_t* f, pl_item_t* t, pl_item_t** n, int count) : fs(f), inserted(n, count) {
      refs.add(t);
      refs.add(t->parent);
    }
    void redo() override {
      pl_item_t* parent = refs[1];
      int pos = parent ? parent->index_of(refs[0]) : -1;
      if (pos < 0) return;
      pl_put_in(fs, parent, inserted.get(), pos);
      set_dirty(saver_playlist);
    }
    void undo() override {
      for (pl_item_t* node : inserted.get()) pl_take_out(fs, refs[1], node);
      set_dirty(saver_playlist);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"挿入");
      return text.c_str();
    }

    filesys_t* fs;
    pl_held_nodes_t inserted;
    pl_held_nodes_t refs;  // target, parent
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return target ? new pl_insert_cmd_t(this, target, nodes, count) : nullptr; },
                 true);
}

bool filesys_t::delete_pl_items(pl_item_t** nodes, int count) {
  struct pl_delete_cmd_t : pl_cmd_t {
    pl_delete_cmd_t(filesys_t* f, pl_item_t** n, int count, pl_item_t* next_node) : fs(f), deleted(n, count) {
      refs.add(n[0]->parent);
      refs.add(next_node);
    }
    pl_item_t* parent() const { return refs[0]; }

    void redo() override {
      for (pl_item_t* node : deleted.get()) pl_take_out(fs, parent(), node);
      saved_sort_mode = parent()->sort_mode;
      parent()->sort_mode = pl_sort_custom;
      set_dirty(saver_playlist);
    }
    void undo() override {
      parent()->sort_mode = saved_sort_mode;
      pl_put_in(fs, parent(), deleted.get(), pl_position_or_end(parent(), refs[1]));
      set_dirty(saver_playlist);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"削除");
      return text.c_str();
    }

    filesys_t* fs;
    pl_held_nodes_t deleted;
    pl_held_nodes_t refs;  // parent, next node
    pl_sort_mode_t saved_sort_mode = pl_sort_name;
  };
  return perform_pl_cmd(
      [&]() -> pl_cmd_t* {
        pl_item_t* next = pl_next_after(nodes, count);
        return next ? new pl_delete_cmd_t(this, nodes, count, next) : nullptr;
      },
      true);
}

}  // namespace g_t
