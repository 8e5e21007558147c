// The address pop-up's icon threads: what each collects, loads and stores. The thread loop is shared.
#include "navigation/popup_icons.h"

#include <algorithm>

#include "filesys/filesys_t.h"

namespace g_t {

// Fills in the pop-up rows' icons from three threads: a fast index, the real icon and the overlay.
// Each pass collects rows near the view through its thread's own scan cursor, loads without the
// lock and stores the results under it. The threads are created at the first wake and sleep
// between rounds; the abort flags stop further collecting without ending the threads.
template <class needs_t>
void popup_icon_job_base_t::collect(std::vector<popup_icon_entry_t>& out, size_t capacity, int limit,
                                    const std::atomic<bool>& abort, needs_t needs) {
  if (abort.load()) return;
  address_popup_t::load_cursor_t& scan = popup->load_cursors[cursor];
  const int n = static_cast<int>(popup->rows.size());
  // The step outlives the pass, so the next batch goes on where this one stopped. With centre 0
  // the steps visit 0, -1, 1, -2, 2, and the negative rows are skipped.
  while (scan.step < limit && out.size() < capacity) {
    const int row = scan_row(scan.centre, scan.step++);
    if (row < 0 || row >= n) continue;
    address_popup_t::item_t* item = popup->rows[static_cast<size_t>(row)];
    if (!item || !needs(item)) continue;  // not made yet: far from view
    // The reference keeps the row alive while its load runs without the lock; the store step drops
    // it.
    item->add_ref();
    out.push_back(popup_icon_entry_t{item, item->path});
  }
}

void address_popup_t::start_icon_threads() {
  load_icons_fast_thread = std::make_unique<load_icons_fast_thread_t>(this);
  load_icons_thread = std::make_unique<load_icons_thread_t>(this);
  load_icons_overlay_thread = std::make_unique<load_icons_overlay_thread_t>(this);
}

// Each reset blocks until its thread has ended, and that thread may still need the program-wide
// lock to store a batch, so the caller must not hold it.
void address_popup_t::stop_icon_threads() {
  load_icons_fast_thread.reset();
  load_icons_thread.reset();
  load_icons_overlay_thread.reset();
}

void address_popup_t::wake_icon_threads(bool opening) {
  if (!load_icons_fast_thread) start_icon_threads();
  // Only an opening lifts an abort; any other wake after one finds nothing to collect.
  for (std::atomic<bool>* abort : {&load_icons_fast_thread->abort, &load_icons_thread->abort,
                                   &load_icons_overlay_thread->abort})
    if (opening) *abort = false;
  load_icons_fast_thread->wake();
  load_icons_thread->wake();
  load_icons_overlay_thread->wake();
}

// The flag is read when a pass starts collecting, so a batch already being loaded is still
// finished and stored.
void address_popup_t::abort_icon_threads() {
  if (!load_icons_fast_thread) return;
  load_icons_fast_thread->abort = true;
  load_icons_thread->abort = true;
  load_icons_overlay_thread->abort = true;
}

namespace {

bool needs_icon(const address_popup_t::item_t* row) { return !row->icon && row->icon_index <= 0; }

// Steps alternate between the two sides, so from an end row about half fall outside the list: 3
// rows can take 5 steps, within the limit of 6. icon_range caps long lists.
int bounded(const address_popup_t* popup) {
  return std::min(2 * static_cast<int>(popup->rows.size()), popup->icon_range);
}

}  // namespace

bool popup_fast_job_t::pass(icon_binding_t&, const std::atomic<bool>& abort) {
  return run_batch(
      batch,
      [&](std::vector<popup_icon_entry_t>& out) {
        // The icon thread's fields decide: a row with its real icon needs no fast index. Like the
        // others it walks only the rows in view and near them, not thousands of matches.
        collect(out, 32, bounded(popup), abort, needs_icon);
      },
      [](popup_icon_entry_t& e) {
        if (icon_load_hook) icon_load_hook("fast", e.path);
        e.index = filesys_t::inst()->load_icon_idx_fast(&e.path);
      },
      [](popup_icon_entry_t& e) {
        // Kept in a field of its own, so a late fast result cannot overwrite the real icon.
        e.row->fast_icon_index = e.index + 1;
        e.row->release();
      });
}

bool popup_icon_job_t::pass(icon_binding_t& binding, const std::atomic<bool>& abort) {
  int size = 0;
  return run_batch(
      batch,
      [&](std::vector<popup_icon_entry_t>& out) {
        // Read under the lock here, for the loads that run without it.
        size = popup->text_height;
        collect(out, 32, bounded(popup), abort, needs_icon);
      },
      [&binding, &size](popup_icon_entry_t& e) {
        if (icon_load_hook) icon_load_hook("icon", e.path);
        IShellFolder* folder = binding.bind(e.path, nullptr);
        filesys_t::inst()->load_icon(folder, &e.path, size, &e.icon, &e.index);
      },
      [](popup_icon_entry_t& e) {
        // The row takes over the new handle, and the one it held is destroyed first. Without a
        // handle, just the index is stored.
        if (e.icon) {
          if (e.row->icon) ::DestroyIcon(e.row->icon);
          e.row->icon = e.icon;
        }
        e.row->icon_index = e.index + 1;
        e.row->release();
      });
}

bool popup_overlay_job_t::pass(icon_binding_t& binding, const std::atomic<bool>& abort) {
  return run_batch(
      batch,
      [&](std::vector<popup_icon_entry_t>& out) {
        // Zero means not looked up. The store step turns 0 into -1 and leaves 3 as 3, so no row is
        // asked twice.
        collect(out, 2, bounded(popup), abort, [](const address_popup_t::item_t* row) { return row->overlay_index == 0; });
      },
      [&binding](popup_icon_entry_t& e) {
        if (icon_load_hook) icon_load_hook("overlay", e.path);
        // Called for its effect: overlay() answers for the folder bound last.
        binding.bind(e.path, nullptr);
        const ITEMIDLIST* own = e.path.idl.get();
        e.index = get_overlay_index(binding.overlay(), own ? ::ILFindLastID(own) : nullptr);
      },
      [](popup_icon_entry_t& e) {
        // Looked up with no overlay is stored below zero, apart from "not looked up yet".
        e.row->overlay_index = e.index > 0 ? e.index : e.index - 1;
        e.row->release();
      });
}

}  // namespace g_t
