// The file list's tool strip: its parts, their layout, the slider's commands and tooltips, the state
// it shows, and the searches. UI thread.
#include "panes/filelist/pane/filelist_tool_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/draw.h"
#include "ui/device/step.h"
#include "ui/widgets/controls/search_box.h"
#include "ui/widgets/menus/command_rows.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Turns button clicks and slider moves into commands for the pane, and shows the resulting state
// when update_ui reads it back from the view. A slider position becomes a command by being added
// to first_size_command or first_count_command, as the relative button's state decides.
// calc_height and layout make the same choice between one row and two, so that the height asked
// for fits the parts placed. The searches read the edit box: one steps through the view's items,
// the other opens an Everything path.
constexpr int relative_command = 1033, icon_command = 1030, full_screen_command = 1060;
constexpr int first_size_command = 1007, first_count_command = 1017, everything_command = 1049;

// update_ui counts on finding relative_command, full_screen_command and icon_command to
// icon_command + 2 here, so these rows must stay. 1030 to 1032 must also follow the view's modes 0
// to 2.
const command_row_t mode_buttons[] = {{L"相対サイズ", relative_command, 38},
                                      {L"アイコン表示", icon_command, 37},
                                      separator_row,
                                      {L"リスト表示", 1031, 29},
                                      {L"詳細表示", 1032, 30},
                                      separator_row,
                                      {L"フルスクリーン", full_screen_command, 16},
                                      separator_row};
const command_row_t search_buttons[] = {{L"次へ", 1047, 3}, {L"前へ", 1048, 2}, {L"Everythingで検索", everything_command, 39}};

// Whether `pattern` occurs in `name`, letters compared without case.
bool holds(const wchar_t* name, const std::wstring& pattern) {
  const size_t n = std::wcslen(name), m = pattern.size();
  // Written as a sum because n - m would wrap when the pattern is longer than the name. With n = 5
  // and m = 3 the starts tried are 0, 1 and 2.
  for (size_t at = 0; at + m <= n; ++at)
    if (::_wcsnicmp(name + at, pattern.c_str(), m) == 0) return true;
  return false;
}

}  // namespace

const int filelist_tool_window_t::sizes[slider_positions] = {32, 48, 64, 128, 256, 320, 512, 640, 800, 1024};
// Entry p is 10 - p; update_ui relies on this to get from a count back to a position, so 7 per row
// is position 3.
const int filelist_tool_window_t::counts[slider_positions] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

filelist_tool_window_t::filelist_tool_window_t(filelist_window_t* owner) : owner(owner) {
  TRACE_ENTER();
  wid = owner->wid;
  window_class_t options;
  create_child(L"filelist_tool_window_t", owner->hwnd(), options);
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  ::MoveWindow(handle.get(), 0, 0, 300, 100, FALSE);
  PROG_TRACE((search_box = create_search_box(handle.get())) != nullptr, "search_box.reset( CreateWindowEx( EDIT ) )");
  PROG(set_search_font());
  PROG_AS("toolbar3 = NEW toolbar_t( mw, handle );", toolbar3 = make_toolbar(owner->mw, handle.get(), mode_buttons));
  PROG_AS("toolbar4 = NEW toolbar_t( mw, handle );",
          toolbar4 = make_toolbar(owner->mw, handle.get(), search_buttons));
  PROG_AS("trackbar = NEW trackbar_t( mw, handle );", {
    trackbar = std::make_unique<trackbar_t>(owner->mw, handle.get());
    trackbar->set_size(slider_positions);
    trackbar->pos_msg = slider_moved_message;
    trackbar->tip_msg = slider_tip_message;
    trackbar->wheel_inverted = true;  // wheel up: larger pictures, fewer per row
  });
  ::SetWindowSubclass(search_box, search_box_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  for (HWND part : {toolbar3->hwnd(), toolbar4->hwnd(), trackbar->hwnd(), handle.get()}) ::ShowWindow(part, SW_SHOW);
}

// The subclass is removed before the edit box is destroyed, so the messages of its destruction no
// longer reach this object. The strip's own window goes last.
filelist_tool_window_t::~filelist_tool_window_t() {
  toolbar3.reset();
  toolbar4.reset();
  trackbar.reset();
  ::RemoveWindowSubclass(search_box, search_box_proc, 1);
  ::DestroyWindow(search_box);
  destroy();
}

void filelist_tool_window_t::set_search_font() {
  font.set(scale(18));
  text_height = set_search_box_font(search_box, font.get(), FALSE);
}

void filelist_tool_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  toolbar3->change_dpi(new_dpi);
  toolbar4->change_dpi(new_dpi);
  trackbar->change_dpi(new_dpi);
  // Nothing is moved here: the new slider width and text height take effect at the next WM_SIZE.
  slider_width = scale(100);
  set_search_font();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

int filelist_tool_window_t::calc_height(int width) const {
  if (!trackbar) return 0;  // still being made (the slider comes last)
  const SIZE modes = toolbar3->calc_size(), searches = toolbar4->calc_size();
  // With slider 100, modes 200 and searches 90 the limit is 490: a width of 490 gives one row, 489
  // gives two, whose heights add up.
  const bool two_rows = slider_width + modes.cx + min_search_width + searches.cx > width;
  return searches.cy + (two_rows ? modes.cy : 0);
}

void filelist_tool_window_t::layout(int width) {
  if (!trackbar) return;
  const SIZE modes = toolbar3->calc_size(), searches = toolbar4->calc_size();
  ::MoveWindow(trackbar->hwnd(), 0, 0, slider_width, modes.cy, TRUE);
  ::MoveWindow(toolbar3->hwnd(), slider_width, 0, modes.cx, modes.cy, TRUE);
  int x = slider_width + modes.cx, y = 0;
  // On one row the box fills the gap between the two bars: at width 600, with parts of 100, 200
  // and 90, it starts at 300 and is 210 wide. At 400 it starts at 0 below the mode bar and is 310
  // wide.
  if (searches.cx + min_search_width + slider_width + modes.cx > width) x = 0, y = modes.cy;
  ::MoveWindow(search_box, x, y + (searches.cy - text_height) / 2, std::max(0, width - static_cast<int>(searches.cx) - x), text_height,
               TRUE);
  ::MoveWindow(toolbar4->hwnd(), width - searches.cx, y, searches.cx, searches.cy, TRUE);
}

// Items with image -1 are passed over even if the id fits. The pointer leads to the bar's own
// item, so callers change the button through it.
toolbar_t::item_t* filelist_tool_window_t::get_tl_item(int command) {
  for (toolbar_t* bar : {toolbar3.get(), toolbar4.get()})
    for (toolbar_t::item_t& item : bar->items)
      if (item.id == command && item.image != -1) return &item;
  return nullptr;
}

bool filelist_tool_window_t::is_relative() {
  const toolbar_t::item_t* item = get_tl_item(relative_command);
  return item && item->state == 1;
}

// The first match is the smallest only because sizes ascends: 100 gives position 3 (128). Above
// 1024 nothing fits.
int filelist_tool_window_t::pos_of_size(int size) {
  for (int p = 0; p < slider_positions; ++p)
    if (sizes[p] >= size) return p;
  return 0;
}

std::wstring filelist_tool_window_t::tip_text(int position, bool relative) {
  if (position < 0 || position >= slider_positions) return L"";
  if (relative) return counts[position] == 1 ? L"1 item " : std::to_wstring(counts[position]) + L" items";
  return std::to_wstring(sizes[position]) + L" px";
}

// A thumb_count of -1 means that thumb_size holds; otherwise a count of 4 puts the slider at 10 -
// 4 = 6. Outside icon mode the slider is left alone, while the relative button still follows the
// view.
void filelist_tool_window_t::update_ui() {
  const filelist_view_t* view = owner->view.get();
  get_tl_item(full_screen_command)->state = owner->mw->get_layout() == 1 ? 1 : 0;
  for (int mode = 0; mode < 3; ++mode) get_tl_item(icon_command + mode)->state = view->mode == mode ? 1 : 0;
  // set_pos leaves a thumb the user is dragging where it is.
  if (view->mode == filelist_view_t::icon_mode)
    trackbar->set_pos(view->thumb_count != -1 ? slider_positions - view->thumb_count : pos_of_size(view->thumb_size),
                      false, false);
  get_tl_item(relative_command)->state = view->thumb_count != -1 ? 1 : 0;
  ::InvalidateRect(toolbar3->hwnd(), nullptr, FALSE);
  ::InvalidateRect(toolbar4->hwnd(), nullptr, FALSE);
}

std::wstring filelist_tool_window_t::get_pattern() const {
  const int n = ::GetWindowTextLengthW(search_box);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  // GetWindowTextLengthW may report more than the text holds, so the string is cut to what was
  // really copied.
  text.resize(static_cast<size_t>(::GetWindowTextW(search_box, text.data(), n + 1)));
  text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }), text.end());
  return text;
}

void filelist_tool_window_t::search(bool backward) {
  const std::wstring pattern = get_pattern();
  if (pattern.empty()) return;
  filelist_view_t* view = owner->view.get();
  const int n = static_cast<int>(view->items.size()), c = view->focus_index;
  for (int i = 0; i < n; ++i) {
    // The walk starts beside the focused item, wraps round and ends on it, so a lone match is
    // found again. With 5 items and focus 2 it visits 3, 4, 0, 1, 2 or, backward, 1, 0, 4, 3, 2.
    // Adding 2 * n keeps the dividend from going negative.
    int at = backward ? (c < 0 ? n - 1 - i : (c - 1 - i + 2 * n) % n) : (c + 1 + i) % n;
    const wchar_t* name = view->items[static_cast<size_t>(at)]->path.disp_name.c_str();
    if (!name[0] || !holds(name, pattern)) continue;
    view->select_item(at, false, false, false);
    return;
  }
}

void filelist_tool_window_t::search_everything_async() {
  std::wstring text = get_pattern();
  if (text.empty()) return;
  // Leaves the backslash after <Everything> as the only one in the path: a\b becomes
  // <Everything>\a/b.
  std::replace(text.begin(), text.end(), L'\\', L'/');
  path_t path;
  filesys_t::inst()->make_path(path, (L"<Everything>\\" + text).c_str());
  owner->mw->open_filer_path_async(&path);
}

LRESULT filelist_tool_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lparam));
      return 0;
    case WM_COMMAND:
      ::SendMessageW(owner->hwnd(), message, wparam, lparam);
      break;
    case slider_moved_message: {
      // Position 3 is sent as 1010 for a size or as 1020 for a count.
      const int first = is_relative() ? first_count_command : first_size_command;
      ::SendMessageW(owner->hwnd(), WM_COMMAND, static_cast<WPARAM>(first + trackbar->pos), 0);
      return 0;
    }
    case slider_tip_message: {
      const std::wstring text = tip_text(static_cast<int>(wparam), is_relative());
      ::wcsncpy(reinterpret_cast<wchar_t*>(lparam), text.c_str(), 511);
      // wcsncpy writes no terminator when the text reaches its limit, so the last of the 512
      // characters is set here.
      reinterpret_cast<wchar_t*>(lparam)[511] = 0;
      return 0;
    }
    case WM_PAINT: {
      const int band = toolbar3->calc_size().cy;
      paint_direct([this, band](ID2D1RenderTarget* rt, const RECT& client) {
        const int bottom = calc_height(client.right);
        // A band of 0 would never advance top, so nothing is painted then. With a band of 30 and a
        // bottom of 50 the rows are 0 to 30 and 30 to 50.
        for (int top = 0; band > 0 && top < bottom; top += band) {
          const RECT row = {0, top, client.right, std::min(top + band, bottom)};
          fill_rect(rt, &row, get_def_rt_brush(false, color_t::back));
        }
      });
      return 0;
    }
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) != search_box) break;
      return search_box_colors(reinterpret_cast<HDC>(wparam));
  }
  if (is_key_menu(message, wparam)) return 0;
  return default_message(message, wparam, lparam);
}

LRESULT CALLBACK filelist_tool_window_t::search_box_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                         DWORD_PTR self) {
  return call_for_loop(
      [&] { return reinterpret_cast<filelist_tool_window_t*>(self)->on_message_search_box(message, wparam, lparam); });
}

LRESULT filelist_tool_window_t::on_message_search_box(UINT message, WPARAM wparam, LPARAM lparam) {
  // Enter takes the way of a button click: the strip's WM_COMMAND case hands the command to the
  // pane. The edit box does not get the key.
  if (is_search_box_enter(message, wparam, lparam)) {
    ::SendMessageW(handle.get(), WM_COMMAND, everything_command, 0);
    return 0;
  }
  return search_box_default(search_box, message, wparam, lparam);
}

}  // namespace g_t
