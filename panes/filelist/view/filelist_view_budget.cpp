// The file-list view's memory budget: which items around the shown part may keep bitmaps, textures and
// icons. UI thread, under the view lock.
#include <algorithm>
#include <climits>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {

// Items a budget of `mib` MiB holds at `cost` bytes each; a negative budget holds none, and the count
// saturates at the largest 32-bit value.
int32_t range_size(int mib, int64_t cost) {
  // The early return also keeps a negative budget out of the shift below.
  if (mib <= 0) return 0;
  // Widening before the shift matters from 2048 MiB up, where the byte count no longer fits in 32
  // bits. The cost must be above zero, which the callers' max with 1 ensures. With 64 MiB and
  // 589824 bytes an item the count is 113.
  int64_t count = (static_cast<int64_t>(mib) << 20) / cost;
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

// Releases, through `drop`, the items of [old_c - old_s / 2, old_c + old_s / 2) that are outside
// [new_c - new_s / 2, new_c + new_s / 2).
template <class Drop>
void release_leaving(std::vector<filelist_view_t::item_t*>& items, int old_c, int old_s, int new_c, int new_s,
                     Drop drop) {
  // The first loop takes what lies left of the new range, the second what lies right of it. Going
  // from [8, 12) to [11, 15) drops 8, 9 and 10. When the two ranges do not meet, the gap between
  // them is passed to drop as well.
  const int64_t n = static_cast<int64_t>(items.size());
  int64_t lo_end = std::min<int64_t>(n, static_cast<int64_t>(new_c) - new_s / 2);
  for (int64_t i = std::max<int64_t>(0, static_cast<int64_t>(old_c) - old_s / 2); i < lo_end; ++i) drop(items[i]);
  int64_t hi_end = std::min<int64_t>(n, static_cast<int64_t>(old_c) + old_s / 2);
  for (int64_t i = std::max<int64_t>(0, static_cast<int64_t>(new_c) + new_s / 2); i < hi_end; ++i) drop(items[i]);
}

}  // namespace

void filelist_view_t::release_resources() {
  lock_t hold(lock);
  // Kept because the fields are overwritten below, while the releases at the end need the previous
  // centre and sizes.
  const int old_centre = range_centre, old_thumb = thumb_range_size, old_gpu = gpu_range_size,
            old_icon = icon_range_size;
  const config_params_t* cp = config_params_t::inst();
  const int64_t S = thumb_size, L = line_height;
  int64_t cost;
  if (mode == icon_mode) {
    // Four bytes a pixel, counted twice in the cost. With S = 256 and L = 16 that is 65536 + 2 *
    // 262144 = 589824 bytes an item.
    int64_t picture = 4 * S * S;
    if (picture < 256) picture = 348160;
    cost = std::max<int64_t>(1, 16 * L * S) + 2 * picture;
  } else if (mode == list_mode) {
    cost = std::max<int64_t>(1, 4 * L * (max_column_width + L));
  } else {
    // The folder column's stored width until the column header lands.
    int64_t folder = std::max(0, scale(cp->filelist_col_folder_width));
    cost = std::max<int64_t>(1, 4 * L * (folder + L + list_item_width));
  }
  thumb_range_size = range_size(cp->filelist_sysmem_max, cost);
  gpu_range_size = range_size(cp->filelist_vmem_max, cost);
  // List mode leaves the icon count of the previous mode in force, so there the icon range only
  // moves with the centre.
  if (mode != list_mode) icon_range_size = gpu_range_size;

  const int n = static_cast<int>(items.size());
  int start = 0;
  if (mode == icon_mode) {
    int cols = get_w_count(), position = v_bar() ? v_bar()->pos : 0;
    range_centre = (position + (client_height / get_item_height() + 1) / 2) * cols + cols / 2;
    start = position * cols;
    // A reverse scan begins at the last item of the row that reaches the bottom edge, found with
    // the heights rows have now rather than their targets. If the rows end first, it begins at the
    // last item.
    if (reverse_scan) {
      int used = 0, row = position, rows = static_cast<int>(icon_heights.size());
      for (; row < rows; ++row) {
        used += icon_row_height(icon_heights[row], true);
        if (used >= client_height) break;
      }
      start = row < rows ? std::max(0, std::min(n, (row + 1) * cols) - 1) : n - 1;
    }
  } else if (mode == list_mode) {
    int r = list_rows(), f = h_bar() ? h_bar()->pos : 0, c = update_list_mode_columns(f);
    // The middle of the shown items: with 20 rows, first column 3 and 4 columns shown, items 60 to
    // 139 give 100.
    range_centre = ((c + 2 * f) * r) / 2;
    start = r * f + (reverse_scan ? r * c : 0);
  } else {
    int t = list_rows(), position = v_bar() ? v_bar()->pos : 0;
    range_centre = t / 2 + position;
    start = position + (reverse_scan ? t : 0);
  }
  range_centre = std::clamp(range_centre, 0, std::max(0, n - 1));
  // Brings a start one past the end, or -1 for an empty list, back into range. The scans restart
  // even when the ranges turn out unchanged.
  scan_start = std::clamp(start, 0, std::max(0, n - 1));
  restart_scans(scan_start);

  if (n == 0 || (range_centre == old_centre && thumb_range_size == old_thumb && gpu_range_size == old_gpu &&
                 icon_range_size == old_icon))
    return;
  for (auto [range, size] : {std::pair{thumb_range, thumb_range_size}, std::pair{gpu_range, gpu_range_size},
                             std::pair{icon_range, icon_range_size}}) {
    // Both ends are inclusive and may lie outside the list. Centre 100 with size 5 gives 98 to
    // 101, and size 0 gives an empty range whose end is before its start.
    range[0] = range_centre - size / 2;
    range[1] = range_centre + size / 2 - 1;
  }
  release_leaving(items, old_centre, old_thumb, range_centre, thumb_range_size,
                  [](item_t* it) { it->release_bitmaps(); });
  release_leaving(items, old_centre, old_gpu, range_centre, gpu_range_size, [](item_t* it) { it->release_gpu(); });
  release_leaving(items, old_centre, old_icon, range_centre, icon_range_size,
                  [](item_t* it) { it->release_icon(); });
}

}  // namespace g_t
