// The undoable shuffle switch and the shuffle of one node with the branch a main window plays first.
// UI thread. What waits (refreshing the node's folder, examining links, asking the players) happens
// outside the file system's lock; the tree changes under it.
#include "core/base/cs.h"
#include "core/clients/saver_protocol.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/playlist/pl_window_links.h"
#include "filesys/view_links.h"

namespace g_t {

namespace {

// The direct child of `node` on the way up from the node a main window in use plays, for the first
// window that plays something below `node`; with a reference, or null. Each player is asked under its
// own lock only; the walk up takes the file system's lock after.
pl_item_t* hold_playing_branch(pl_item_t* node) {
  pl_item_t* branch = nullptr;
  for_each_window_in_use([&] {
    if (branch) return;
    pl_item_t* playing = pl_window_links_t::hold_playing_node(g_wid);
    if (!playing) return;
    {
      lock_t l(cs_t::inst());
      for (pl_item_t* n = playing; n; n = n->parent) {
        if (n->parent != node) continue;
        branch = n;
        branch->ref_count.fetch_add(1);
        break;
      }
    }
    playing->release();
  });
  return branch;
}

}  // namespace

void filesys_t::do_shuffle(pl_item_t* node, pl_item_t* current) {
  update_pl_item_block(node, true);
  node->do_shuffle(current);
}

void filesys_t::set_shuffle_pl_items(pl_item_t** nodes, int count, bool value) {
  struct pl_set_shuffle_cmd_t : pl_cmd_t {
    // What `prepare` found for one node: whether it is passed over, and the branch to put first.
    struct plan_t {
      bool pass_over = false;
      pl_item_t* first = nullptr;  // held
    };

    pl_set_shuffle_cmd_t(filesys_t* f, pl_item_t** n, int count, bool v) : fs(f), value(v ? 1 : 0), nodes(n, count) {
      for (int i = 0; i < count; ++i) old_values.push_back(n[i]->is_shuffle != 0);
    }
    ~pl_set_shuffle_cmd_t() override { drop_plans(); }

    void prepare(bool undoing) override {
      drop_plans();
      fs->resolve_links([this](std::vector<pl_item_t*>& out) { out = nodes.get(); });
      plans.resize(nodes.size());
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (!wanted(i, undoing)) continue;
        {
          lock_t l(fs->cs);
          // Links were examined above: the folder test waits for nothing here.
          plans[i].pass_over = nodes[i]->is_path_assign && !nodes[i]->path.is_folder();
        }
        if (plans[i].pass_over) continue;
        fs->update_pl_item_block(nodes[i], true);
        plans[i].first = hold_playing_branch(nodes[i]);
      }
    }
    bool wanted(size_t i, bool undoing) const { return undoing ? old_values[i] : value != 0; }
    void apply(bool undoing) {
      for (size_t i = 0; i < nodes.size(); ++i) {
        const bool on = wanted(i, undoing);
        if (i < plans.size() && plans[i].pass_over) continue;
        nodes[i]->is_shuffle = on ? 1 : 0;
        if (on) nodes[i]->do_shuffle(i < plans.size() ? plans[i].first : nullptr);
      }
      drop_plans();
      set_dirty(saver_playlist);
    }
    void drop_plans() {
      for (plan_t& plan : plans)
        if (plan.first) plan.first->release();
      plans.clear();
    }
    void redo() override { apply(false); }
    void undo() override { apply(true); }
    const wchar_t* name() override {
      static const std::wstring text = ui_text(L"シャッフル");
      return text.c_str();
    }

    filesys_t* fs;
    uint8_t value;
    pl_held_nodes_t nodes;
    std::vector<bool> old_values;
    std::vector<plan_t> plans;
  };
  perform_pl_cmd([&]() -> pl_cmd_t* { return new pl_set_shuffle_cmd_t(this, nodes, count, value); }, false);
}

}  // namespace g_t
