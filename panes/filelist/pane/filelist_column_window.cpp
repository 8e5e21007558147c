// The file-list column header: its columns, settings, layout and sort state. UI thread.
#include "panes/filelist/pane/filelist_column_window.h"

#include <algorithm>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/draw.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {

// Ties a column to its settings through member pointers. The name column has null for enable and
// width, so loops that use those two must start at 1.
struct column_def_t {
  const wchar_t* name;
  int command;
  int config_values_t::*enable;
  int config_values_t::*order;
  int config_values_t::*width;
};
// The position in this table is the column index used throughout, with 0 (name) and 2 (folder)
// written as plain numbers in several places; a reordering has to change those too.
const column_def_t defs[filelist_column_window_t::column_count] = {
    {L"名前", 1071, nullptr, &config_values_t::filelist_col_name_order, nullptr},
    {L"種類", 1072, &config_values_t::filelist_col_type_enable, &config_values_t::filelist_col_type_order,
     &config_values_t::filelist_col_type_width},
    {L"フォルダ", 1073, &config_values_t::filelist_col_folder_enable, &config_values_t::filelist_col_folder_order,
     &config_values_t::filelist_col_folder_width},
    {L"作成日時", 1074, &config_values_t::filelist_col_create_enable, &config_values_t::filelist_col_create_order,
     &config_values_t::filelist_col_create_width},
    {L"更新日時", 1075, &config_values_t::filelist_col_write_enable, &config_values_t::filelist_col_write_order,
     &config_values_t::filelist_col_write_width},
    {L"サイズ", 1076, &config_values_t::filelist_col_size_enable, &config_values_t::filelist_col_size_order,
     &config_values_t::filelist_col_size_width},
};
constexpr int sort_commands = 1035;  // ascending of column i: 1035 + 2i; descending the next

}  // namespace

// The order matters: the menu must exist before read_settings(), which sets the states of its
// entries, and the settings must be read before change_dpi() lays the columns out.
filelist_column_window_t::filelist_column_window_t(filelist_window_t* owner) : owner(owner) {
  wid = owner->wid;
  for (int i = 0; i < column_count; ++i) {
    items[i].name = defs[i].name;
    items[i].command = defs[i].command;
    items[i].index = i;
    items[i].order = i;
  }
  create_child(L"filelist_column_window_t", owner->hwnd());
  back_dc.resize(16, 16);
  menu = std::make_unique<popupmenu_t>(owner->hwnd(), owner->mw);
  // The name column gets no entry, as it can't be hidden.
  for (int i = 1; i < column_count; ++i) {
    popupmenu_t::item_t entry;
    entry.text = items[i].name;
    entry.id = items[i].command;
    menu->items.push_back(entry);
  }
  read_settings();
  change_dpi(96);
}

filelist_column_window_t::~filelist_column_window_t() {
  drop_highlight();
  menu.reset();
  destroy();
}

void filelist_column_window_t::read_settings() {
  const config_params_t* cp = config_params_t::inst();
  // Orders that are no permutation of 0 to 5 would leave a display position without its column: the
  // defaults stand in for them.
  bool seen[column_count] = {};
  bool valid = true;
  for (const column_def_t& d : defs) {
    int order = cp->*d.order;
    if (order < 0 || order >= column_count || seen[order]) valid = false;
    else seen[order] = true;
  }
  for (int i = 0; i < column_count; ++i) {
    // One bad value discards all six orders: 0, 1, 1, 3, 4, 5 has a duplicate, so each column
    // takes its own index.
    items[i].order = valid ? cp->*defs[i].order : i;
    if (i == 0) continue;
    items[i].shown = cp->*defs[i].enable != 0;
    // The minimum is in pixels and the setting in units of 96 dpi, so it is converted: 24 at 144
    // dpi is 16. The inner max avoids a division by zero if dpi is not set yet.
    items[i].width = std::max(min_column_width * 96 / std::max(dpi, 1), cp->*defs[i].width);
  }
  // Holds the user's choice separately, because the shown flag of this column also depends on the
  // list being displayed.
  folder_wanted = items[2].shown;
  if (is_folder_) items[2].shown = false;
  for (int i = 1; i < column_count; ++i)
    if (popupmenu_t::item_t* entry = menu->get_item(items[i].command)) entry->state = items[i].shown ? 1 : 0;
  menu->update();
}

void filelist_column_window_t::on_command(int command) {
  item_t* column = get_item(command);
  popupmenu_t::item_t* entry = menu->get_item(command);
  if (!column || column->index == 0 || !entry) return;
  // The folder column shows only where it applies: the entry says whether it is wanted there.
  bool& flag = column->index == 2 ? folder_wanted : column->shown;
  flag = !flag;
  entry->state = flag ? 1 : 0;
  // For the folder column this is the step that carries folder_wanted over to shown, if the
  // current list allows it.
  update_name_width();
  update_config_params();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  if (owner && owner->view) ::InvalidateRect(owner->view->hwnd(), nullptr, FALSE);
}

void filelist_column_window_t::reinit() {
  read_settings();
  update_name_width();
}

// Recomputes the pixel measures from their sizes at 96 dpi. The layout comes last because it uses
// the new minimum widths.
void filelist_column_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  menu->change_dpi(new_dpi);
  margin = scale(2);
  min_name_width = scale(100);
  min_column_width = scale(16);
  sort_mark_width = scale(16);
  edge_zone = scale(6);
  drag_threshold = scale(16);
  scroll_step = scale(16);
  font.set(scale(18));
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font.get());
  TEXTMETRICW tm = {};
  if (::GetTextMetricsW(dc, &tm)) text_h = tm.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  update_name_width();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// The reverse of set_sort(): direction 1 is ascending and 2 descending, so column 4 descending is
// 1035 + 8 + 1 = 1044.
int filelist_column_window_t::get_sort_mode(int column, int direction) const {
  if (direction == 0 || column < 0 || column >= column_count) return unsorted_command;
  return sort_commands + 2 * column + (direction == 2 ? 1 : 0);
}

int filelist_column_window_t::get_sort_mode() const {
  for (int i = 0; i < column_count; ++i)
    if (items[i].sort_state != 0) return get_sort_mode(i, items[i].sort_state);
  return unsorted_command;
}

// With no sorted column the caller gets column -1 and ascending true.
void filelist_column_window_t::get_sort_state(int* column, bool* ascending) const {
  *column = -1;
  *ascending = true;
  for (int i = 0; i < column_count; ++i) {
    if (items[i].sort_state == 0) continue;
    *column = i;
    *ascending = items[i].sort_state == 1;
    return;
  }
}

// Commands 1035 to 1046 choose a column and direction; anything else leaves the list unsorted.
// 1044 gives column 9 / 2 = 4 with remainder 1, thus descending.
void filelist_column_window_t::set_sort(int command) {
  for (item_t& it : items) it.sort_state = 0;
  int column = (command - sort_commands) / 2;
  // The lower bound needs its own test: 1034 would give -1 / 2, which C++ rounds to 0, a valid
  // column.
  if (command >= sort_commands && column < column_count) {
    items[column].sort_state = (command - sort_commands) % 2 == 0 ? 1 : 2;
    // The progress of the information loaders shows while an information column sorts.
    if (column == 0 || column == 2) ::KillTimer(handle.get(), 1);
    else ::SetTimer(handle.get(), 1, 200, nullptr);
  } else {
    ::KillTimer(handle.get(), 1);
  }
  if (owner && owner->view) owner->view->sort_items();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// Lays out the columns: the others get their scaled widths and the name column what is left. Only
// pixel_width is shrunk to fit, never the stored width, so the columns regain their size when the
// window grows.
void filelist_column_window_t::update_name_width() {
  // Kept to find out at the end which columns changed.
  int before[column_count];
  for (int i = 0; i < column_count; ++i) before[i] = items[i].pixel_width;
  if (is_folder_) {
    items[2].shown = folder_wanted;
  } else {
    bool was_shown = items[2].shown;
    items[2].shown = false;
    // A sort by the folder column must not outlast the column; set_sort() clears the sort
    // whichever column holds it.
    if (was_shown) set_sort(unsorted_command);
  }
  int others = 0;
  for (int i = 1; i < column_count; ++i) {
    items[i].pixel_width = items[i].width * dpi / 96;
    if (items[i].shown) others += items[i].pixel_width;
  }
  RECT rc = {};
  ::GetClientRect(handle.get(), &rc);
  const int w = rc.right;
  // In a window 800 wide with 500 taken by others, the name gets 300. The minimum can push the sum
  // beyond the window, which the loop below then reduces.
  items[0].pixel_width = std::max(w - others, min_name_width);
  auto total = [this] {
    int sum = 0;
    for (const item_t& it : items)
      if (it.shown) sum += it.pixel_width;
    return sum;
  };
  // Too wide: the folder column gives way first, then the widest other one, a pixel at a time.
  while (total() > w) {
    item_t* shrink = nullptr;
    if (items[2].shown && items[2].pixel_width > min_name_width) {
      shrink = &items[2];
    } else {
      for (int i = 0; i < column_count; ++i) {
        // min_name_width is the floor for every column here, so those at or below it keep their
        // width.
        if (i == 2 || !items[i].shown || items[i].pixel_width <= min_name_width) continue;
        if (!shrink || items[i].pixel_width > shrink->pixel_width) shrink = &items[i];
      }
    }
    // Nothing is left to shrink: the columns stay wider than the window and the header has to
    // scroll.
    if (!shrink) break;
    --shrink->pixel_width;
  }
  int changed = 0;
  // Bit i stands for column i: changes in columns 0 and 3 give 1 + 8 = 9.
  for (int i = 0; i < column_count; ++i)
    if (items[i].pixel_width != before[i]) changed |= 1 << i;
  if (owner && owner->view) owner->view->update_columns(changed);
}

// Only sets the flag; the folder column follows at the next update_name_width().
bool filelist_column_window_t::update_is_folder_() {
  is_folder_ = false;
  if (!owner || !owner->view) return false;
  path_t& shown = owner->view->path;
  // Only a saved search lists items of many folders; a shortcut or a playlist entry may lead to one.
  if (shown.kind == 2) {
    is_folder_ = true;
  } else if (shown.attributes & SFGAO_LINK) {
    path_t target;
    is_folder_ = filesys_t::inst()->expand_link(&target, &shown) && target.kind == 2;
  } else if (shown.is_pl_item) {
    // Guards the node's fields while they are read. A link is tested before this, so an entry that
    // is also a link takes the branch above.
    lock_t hold(filesys_t::inst()->cs);
    is_folder_ = shown.pl_item && shown.pl_item->is_path_assign && shown.pl_item->path.kind == 2;
  }
  return is_folder_;
}

// Clears the mouse state and the folder flags; orders, widths and sort state stay as they are.
void filelist_column_window_t::reset_() {
  drop_highlight();
  hover = outside;
  hover_column = -1;
  clear_press();
  shown_drop_pos = -2;
  folder_wanted = false;
  is_folder_ = false;
}

// Gives -1 for an order no column has, such as the gap behind the last one; the callers rely on
// that to stop or to skip.
int filelist_column_window_t::get_idx(int order) const {
  for (int i = 0; i < column_count; ++i)
    if (items[i].order == order) return i;
  return -1;
}

filelist_column_window_t::item_t* filelist_column_window_t::get_item(int command) {
  for (item_t& it : items)
    if (it.command == command) return &it;
  return nullptr;
}

int filelist_column_window_t::get_scr_x() const {
  if (!owner || !owner->view || owner->view->mode != filelist_view_t::report_mode) return 0;
  // The scroll position counts steps, not pixels: position 3 with a step of 16 is 48.
  return owner->h_scroll->pos * scroll_step;
}

bool filelist_column_window_t::is_h_scroll(int width) const {
  int sum = 0;
  for (const item_t& it : items)
    if (it.shown) sum += it.pixel_width;
  return sum > width;
}

// Hidden and invalid columns get an empty rectangle. For the others top and bottom come from the
// client area, and left is the sum of the shown columns of lower order, minus the scroll offset.
void filelist_column_window_t::get_rect(int index, RECT* out) const {
  *out = {};
  if (index < 0 || index >= column_count || !items[index].shown) return;
  ::GetClientRect(handle.get(), out);
  int left = 0;
  for (int order = 0; order < items[index].order; ++order) {
    int i = get_idx(order);
    if (i >= 0 && items[i].shown) left += items[i].pixel_width;
  }
  out->left = left - get_scr_x();
  out->right = out->left + items[index].pixel_width;
}

// The result depends on press as well as on the point, so the same spot can be an edge before a
// press and body during one.
filelist_column_window_t::hit_t filelist_column_window_t::hit_test(int x, int y, int* column) const {
  *column = -1;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int scr = get_scr_x();
  // From here on x counts from the start of the unscrolled columns; the bounds below are shifted
  // by the same amount.
  x += scr;
  if (x < 0 || y < 0 || x >= rc.right + scr || y >= rc.bottom) return outside;
  int left = 0;
  for (int order = 0; order < column_count; ++order) {
    int i = get_idx(order);
    if (i < 0 || !items[i].shown) continue;
    const int w = items[i].pixel_width;
    // The name column has no edges, as its width is computed. During a body press the edges are
    // off for all columns, so a click or drop near a border still hits a column.
    if (i != 0 && press != body) {
      // For a column from 200 to 299 and an edge zone of 6, x from 200 to 205 is the left edge and
      // 294 to 299 the right one.
      if (left <= x && x < left + edge_zone) {
        *column = i;
        return left_edge;
      }
      if (left + w - edge_zone <= x && x < left + w) {
        *column = i;
        return right_edge;
      }
    }
    if (left <= x && x < left + w) {
      *column = i;
      return body;
    }
    left += w;
  }
  // Inside the header but to the right of the last shown column.
  return no_column;
}

void filelist_column_window_t::update_config_params() {
  config_params_t* cp = config_params_t::inst();
  cp->*defs[0].order = items[0].order;
  for (int i = 1; i < column_count; ++i) {
    // The folder column saves the user's wish, not its current visibility, which a list without
    // that column would turn off.
    cp->*defs[i].enable = (i == 2 ? folder_wanted : items[i].shown) ? 1 : 0;
    cp->*defs[i].order = items[i].order;
    // The unshrunk width at 96 dpi, so neither a narrow window nor the monitor's scaling gets into
    // the settings.
    cp->*defs[i].width = items[i].width;
  }
}

}  // namespace g_t
