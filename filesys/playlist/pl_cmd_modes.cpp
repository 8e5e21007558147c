// Undoable marks and modes of playlist nodes: pinning, play modes and sort modes. UI thread, under the
// file system's lock.
#include <algorithm>
#include <memory>

#include "core/base/cs.h"
#include "core/clients/saver_protocol.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/view_links.h"

namespace g_t {

void filesys_t::set_pin_pl_items(pl_item_t** nodes, int count, bool value) {
  struct pl_set_pin_cmd_t : pl_cmd_t {
    pl_set_pin_cmd_t(pl_item_t** n, int count, bool v) : value(v ? 1 : 0), nodes(n, count) {
      for (int i = 0; i < count; ++i) old_values.push_back(n[i]->is_pin != 0);
    }
    void redo() override {
      for (pl_item_t* node : nodes.get()) node->is_pin = value;
      set_dirty(saver_playlist);
    }
    void undo() override {
      for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->is_pin = old_values[i] ? 1 : 0;
      set_dirty(saver_playlist);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"ピン");
      return text.c_str();
    }

    uint8_t value;
    pl_held_nodes_t nodes;
    std::vector<bool> old_values;
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return new pl_set_pin_cmd_t(nodes, count, value); }, false);
}

void filesys_t::set_play_mode_pl_items(pl_item_t** nodes, int count, pl_play_mode_t mode) {
  struct pl_set_play_mode_cmd_t : pl_cmd_t {
    pl_set_play_mode_cmd_t(pl_item_t** n, int count, pl_play_mode_t m) : mode(m), nodes(n, count) {
      for (int i = 0; i < count; ++i) old_modes.push_back(n[i]->play_mode);
    }
    void redo() override {
      for (pl_item_t* node : nodes.get()) node->play_mode = mode;
      set_dirty(saver_playlist);
    }
    void undo() override {
      for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->play_mode = old_modes[i];
      set_dirty(saver_playlist);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"プレイモード");
      return text.c_str();
    }

    pl_play_mode_t mode;
    pl_held_nodes_t nodes;
    std::vector<uint32_t> old_modes;
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return new pl_set_play_mode_cmd_t(nodes, count, mode); }, false);
}

void filesys_t::set_sort_mode_pl_items(pl_item_t** nodes, int count, pl_sort_mode_t mode) {
  struct pl_set_sort_mode_cmd_t : pl_cmd_t {
    // A custom order as it was: the node and its stored children (the placeholder last), all held.
    struct kept_order_t {
      pl_item_t* node;
      pl_held_nodes_t children;
    };

    pl_set_sort_mode_cmd_t(filesys_t* f, pl_item_t** n, int count, pl_sort_mode_t m) : fs(f), mode(m), nodes(n, count) {
      for (int i = 0; i < count; ++i) {
        old_modes.push_back(n[i]->sort_mode);
        if (n[i]->sort_mode != pl_sort_custom) continue;
        auto& kept = orders.emplace_back(new kept_order_t{n[i], {}});
        for (pl_item_t* child : n[i]->children) kept->children.add(child);
      }
    }
    // The sort asks each child whether it is a folder: pending links are examined here, outside the lock.
    void prepare(bool) override {
      fs->resolve_links([this](std::vector<pl_item_t*>& out) {
        for (pl_item_t* node : nodes.get()) {
          out.push_back(node);
          for (pl_item_t* child : node->children)
            if (!child->is_placeholder) out.push_back(child);
        }
      });
    }
    void redo() override {
      for (pl_item_t* node : nodes.get()) {
        node->sort_mode = mode;
        fs->sort_pl_item(node);
        fs->push_on_update_pl_item(node);
      }
      set_dirty(saver_playlist);
    }
    void undo() override {
      for (size_t i = 0; i < nodes.size(); ++i) {
        pl_item_t* node = nodes[i];
        node->sort_mode = old_modes[i];
        if (old_modes[i] == pl_sort_custom) restore_order(node);
        fs->sort_pl_item(node);
        fs->push_on_update_pl_item(node);
      }
      set_dirty(saver_playlist);
    }
    void restore_order(pl_item_t* node) {
      auto it = std::find_if(orders.begin(), orders.end(), [node](auto& kept) { return kept->node == node; });
      if (it == orders.end()) return;
      const std::vector<pl_item_t*>& kept = (*it)->children.get();
      std::vector<pl_item_t*> gone = node->children;
      for (pl_item_t* child : kept) {
        auto stays = std::find(gone.begin(), gone.end(), child);
        if (stays != gone.end()) {
          gone.erase(stays);
          continue;
        }
        if (child->parent && child->parent != node) continue;  // it lives in another list now
        child->parent = node;
        child->ref_count.fetch_add(1);  // the tree's reference
      }
      for (pl_item_t* child : gone) {
        child->parent = nullptr;
        child->release();
      }
      node->children.clear();
      for (pl_item_t* child : kept)
        if (child->parent == node) node->children.push_back(child);
    }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"ソートモード");
      return text.c_str();
    }

    filesys_t* fs;
    pl_sort_mode_t mode;
    pl_held_nodes_t nodes;
    std::vector<uint32_t> old_modes;
    std::vector<std::unique_ptr<kept_order_t>> orders;
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return new pl_set_sort_mode_cmd_t(this, nodes, count, mode); }, true);
}

}  // namespace g_t
