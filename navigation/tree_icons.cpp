// The folder tree's icon threads: what each collects, loads and stores. The thread loop is shared.
#include "navigation/tree_icons.h"

#include "filesys/filesys_t.h"

namespace g_t {

namespace {

tree_icon_entry_t take(tree_view_t::item_t* item) {
  item->add_ref();
  return tree_icon_entry_t{item, item->path, item->path.attributes};
}

// The first visible row that `needs` work, as a batch of one.
template <class needs_t>
void first_visible(tree_view_t* tree, std::vector<tree_icon_entry_t>& batch, needs_t needs) {
  for (tree_view_t::item_t* item : tree->disp_list) {
    if (!item || !needs(item)) continue;
    batch.push_back(take(item));
    batch.back().size = tree->text_height;
    return;
  }
}

}  // namespace

void tree_view_t::start_icon_threads() {
  load_icons_fast_thread = std::make_unique<load_icons_fast_thread_t>(this);
  load_icons_thread = std::make_unique<load_icons_thread_t>(this);
  load_icons_overlay_thread = std::make_unique<load_icons_overlay_thread_t>(this);
}

void tree_view_t::stop_icon_threads() {
  // All three are asked to end first, so none starts new work while another is being waited for.
  for (std::atomic<bool>* running :
       {load_icons_fast_thread ? &load_icons_fast_thread->running : nullptr,
        load_icons_thread ? &load_icons_thread->running : nullptr,
        load_icons_overlay_thread ? &load_icons_overlay_thread->running : nullptr})
    if (running) *running = false;
  load_icons_fast_thread.reset();
  load_icons_thread.reset();
  load_icons_overlay_thread.reset();
}

void tree_view_t::wake_icon_threads() {
  if (!load_icons_fast_thread) return;
  load_icons_fast_thread->wake();
  load_icons_thread->wake();
  load_icons_overlay_thread->wake();
}

bool tree_fast_job_t::pass(icon_binding_t&, const std::atomic<bool>&) {
  return run_batch(
      batch,
      [this](std::vector<tree_icon_entry_t>& out) {
        const int n = static_cast<int>(tree->flat_list.size());
        while (tree->fast_load_step < 2 * n && out.size() < batch_size) {
          const int row = scan_row(tree->fast_load_centre, tree->fast_load_step++);
          if (row < 0 || row >= n) continue;
          tree_view_t::item_t* item = tree->flat_list[static_cast<size_t>(row)];
          if (item->icon_index_fast < 0) out.push_back(take(item));
        }
      },
      [](tree_icon_entry_t& e) {
        if (icon_load_hook) icon_load_hook("fast", e.path);
        e.index = filesys_t::inst()->load_icon_idx_fast(&e.path);
      },
      [](tree_icon_entry_t& e) {
        e.item->icon_index_fast = e.index;
        e.item->release();
      });
}

bool tree_icon_job_t::pass(icon_binding_t& binding, const std::atomic<bool>&) {
  return run_batch(
      batch,
      [this](std::vector<tree_icon_entry_t>& out) {
        const int size = tree->text_height;
        first_visible(tree, out, [size](tree_view_t::item_t* item) {
          return !item->icon_by_type && item->icon_size != size && item->icon_index < 0;
        });
      },
      [&binding](tree_icon_entry_t& e) {
        if (!(e.attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) &&
            !has_own_icon(filesys_t::get_filename(&e.path).c_str())) {
          // A plain file shows its type's icon, which the fast index already is.
          e.by_type = true;
          return;
        }
        if (icon_load_hook) icon_load_hook("icon", e.path);
        IShellFolder* folder = binding.bind(e.path, nullptr);
        filesys_t::inst()->load_icon(folder, &e.path, e.size, &e.icon, &e.index);
      },
      [](tree_icon_entry_t& e) {
        tree_view_t::item_t* item = e.item;
        if (e.by_type) item->icon_by_type = 1;
        if (e.icon) {
          if (item->icon) ::DestroyIcon(item->icon);
          item->icon = e.icon;
        }
        // A load that found nothing is done for this size all the same.
        item->icon_size = e.size;
        item->icon_index = e.index;
        item->release();
      });
}

bool tree_overlay_job_t::pass(icon_binding_t& binding, const std::atomic<bool>&) {
  return run_batch(
      batch,
      [this](std::vector<tree_icon_entry_t>& out) {
        first_visible(tree, out, [](tree_view_t::item_t* item) { return !item->overlay_loaded; });
      },
      [&binding](tree_icon_entry_t& e) {
        if (icon_load_hook) icon_load_hook("overlay", e.path);
        binding.bind(e.path, nullptr);
        // A playlist entry's list is its target's, so it shows the target's overlay.
        const ITEMIDLIST* idl = e.path.get_idl();
        e.index = get_overlay_index(binding.overlay(), idl ? ::ILFindLastID(idl) : nullptr);
      },
      [](tree_icon_entry_t& e) {
        e.item->overlay_index = e.index;
        e.item->overlay_loaded = 1;
        e.item->release();
      });
}

}  // namespace g_t
