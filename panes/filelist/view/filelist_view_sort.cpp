// Sorting the file-list view by the column header's column. UI thread; the reordering under the view lock.
#include <algorithm>
#include <cstddef>

#include "core/base/cs.h"
#include "core/threads/sort.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
using item_t = filelist_view_t::item_t;
// Byte offset of each column's key in an item, and its ascending sort mode (descending is the next).
struct column_key_t {
  int offset;
  int mode;
  bool needs_info;  // sorted only once the information of every item is in
};
const column_key_t column_keys[6] = {
    {offsetof(item_t, path.disp_name.ptr), sort_t::mode_name_ascending, false},
    {offsetof(item_t, type_name.ptr), sort_t::mode_text_ascending, true},
    {offsetof(item_t, path.path.ptr), sort_t::mode_name_ascending, false},
    {offsetof(item_t, created), sort_t::mode_int64_ascending, true},
    {offsetof(item_t, written), sort_t::mode_int64_ascending, true},
    {offsetof(item_t, size), sort_t::mode_int64_ascending, true},
};
#pragma GCC diagnostic pop

}  // namespace

void filelist_view_t::sort_items() {
  int column = -1;
  bool ascending = true;
  if (get_sort_state) get_sort_state(&column, &ascending);
  if (column < -1 || column > 5) column = -1;
  {
    lock_t hold(lock);
    wanted_sort_column = column;
    wanted_sort_ascending = ascending;
  }
  if (column == sorted_column && ascending == (sorted_ascending != 0)) return;
  const int n = static_cast<int>(items.size());
  item_t* focused = focus_index >= 0 && focus_index < n ? items[focus_index] : nullptr;
  {
    lock_t hold(lock);
    if (column >= 0 && column_keys[column].needs_info) {
      bool complete = info_count == n || (fast_info_count == n && (column != last_sort_column ||
                                                                   ascending != (last_sort_ascending != 0)));
      if (!complete) {
        // The information loaders post WM_APP+110 when their pass ends, which sorts again.
        hold.reset();
        update_scroll_pos();
        return;
      }
    }
    if (column == -1) {
      std::stable_sort(items.begin(), items.end(),
                       [](const item_t* a, const item_t* b) { return a->list_pos < b->list_pos; });
    } else {
      const column_key_t& key = column_keys[column];
      sort_t::inst().sort(reinterpret_cast<void**>(items.data()), n, key.offset, key.mode + (ascending ? 0 : 1));
    }
    if (column <= 0 || column == 2) {
      sorted_column = column;
      sorted_ascending = ascending;
    }
  }
  last_sort_column = column;
  last_sort_ascending = ascending;
  icon_heights.clear();
  update_scroll_range();
  if (info_count == n) {
    sorted_column = column;
    sorted_ascending = ascending;
  }
  focus_index = -1;
  for (int i = 0; i < n; ++i) {
    if (items[i] == focused) focus_index = i;
    if (!items[i]->selected) continue;
    if (select_first == -1 || select_last == -1) {
      select_first = select_last = i;
    } else {
      select_first = std::min(select_first, i);
      select_last = std::max(select_last, i);
    }
  }
  if (focus_index == -1) update_scroll_pos();
  else show_item(focus_index);
  update_list_mode_columns();
}

}  // namespace g_t
