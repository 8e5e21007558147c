// The playlist's tool strip: its toolbars and search box, their layout, painting and the search box's
// keys. UI thread.
#include "panes/playlist/playlist_tool_window.h"

#include <commctrl.h>

#include "core/async/a_sync.h"
#include "core/base/trace.h"
#include "panes/playlist/playlist_window.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"
#include "ui/widgets/controls/search_box.h"
#include "ui/widgets/menus/command_rows.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {


// Builds the strip above the playlist from two toolbars with a search box between them, and wraps
// them onto up to three rows as the width shrinks. calc_height tells how high the strip must be
// for a width, and layout places the children by the same thresholds when WM_SIZE arrives. Button
// commands are passed on to the playlist pane, and Enter in the search box starts the pane's next
// search.
const command_row_t first_buttons[] = {
    {L"元に戻す", 5014, 4}, {L"やり直し", 5015, 5}, separator_row, {L"再生中の動画を検索", 5026, 55}, separator_row};
const command_row_t second_buttons[] = {{L"メモリ内検索 - 次へ", 5027, 3},
                                        {L"メモリ内検索 - 前へ", 5028, 2},
                                        {L"Everythingで検索 - 次へ", 5012, 56},
                                        {L"Everythingで検索 - 前へ", 5013, 57}};

}  // namespace

playlist_tool_window_t::playlist_tool_window_t(playlist_window_t* pw) : pw(pw) {
  TRACE_ENTER();
  wid = pw->wid;
  create_child(L"playlist_tool_window_t", pw->hwnd());
  ::MoveWindow(handle.get(), 0, 0, 300, 100, FALSE);
  PROG_TRACE((search_box = create_search_box(handle.get())) != nullptr, "search_box.reset( CreateWindowEx( EDIT ) )");
  set_search_font();
  toolbar1 = make_toolbar(pw->mw, handle.get(), first_buttons);
  // Made last, because calc_height and layout take a set toolbar2 as the sign that all children
  // exist; a WM_SIZE during construction is ignored that way.
  toolbar2 = make_toolbar(pw->mw, handle.get(), second_buttons);
  ::SetWindowSubclass(search_box, search_box_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(handle.get(), SW_SHOW);
}

// The subclass is removed before the search box is destroyed, so the messages of its destruction
// no longer reach this object.
playlist_tool_window_t::~playlist_tool_window_t() {
  toolbar1.reset();
  toolbar2.reset();
  ::RemoveWindowSubclass(search_box, search_box_proc, 1);
  ::DestroyWindow(search_box);
  destroy();
}

void playlist_tool_window_t::set_search_font() {
  font.set(scale(18));
  text_height = set_search_box_font(search_box, font.get(), TRUE);
}

void playlist_tool_window_t::change_dpi(int new_dpi) {
  // The base class takes the new DPI first, since the scaled widths and the font below are worked
  // out from it.
  toolkit_window_t::change_dpi(new_dpi);
  toolbar1->change_dpi(new_dpi);
  toolbar2->change_dpi(new_dpi);
  min_search_width = scale(80);
  set_search_font();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

int playlist_tool_window_t::calc_height(int width) const {
  if (!toolbar2) return 0;  // still being made
  const SIZE one = toolbar1->calc_size(), two = toolbar2->calc_size();
  // With toolbars 120 and 100 wide and a minimum search width of 80, a width of 300 or more gives
  // one row, 180 to 299 two and less than 180 three. The result counts each row as high as the
  // first toolbar.
  const int rows = one.cx + min_search_width + two.cx <= width ? 1 : min_search_width + two.cx <= width ? 2 : 3;
  return rows * one.cy;
}

void playlist_tool_window_t::layout(int W) {
  if (!toolbar2) return;
  const SIZE one = toolbar1->calc_size(), two = toolbar2->calc_size();
  // The thresholds below must stay the same as in calc_height, or the rows would not fit the
  // height the strip was given. The search box takes the width left over: with the widths above
  // and W = 400 it gets x = 120 and width 180, and the second toolbar starts at 300.
  const int W1 = one.cx, H1 = one.cy, W2 = two.cx, M = min_search_width, T = text_height;
  ::MoveWindow(toolbar1->hwnd(), 0, 0, W1, H1, TRUE);
  if (W1 + M + W2 <= W) {
    ::MoveWindow(search_box, W1, (H1 - T) / 2, W - W2 - W1, T, TRUE);
    ::MoveWindow(toolbar2->hwnd(), W - W2, 0, W2, H1, TRUE);
  } else if (M + W2 <= W) {
    ::MoveWindow(search_box, 0, H1 + (H1 - T) / 2, W - W2, T, TRUE);
    ::MoveWindow(toolbar2->hwnd(), W - W2, H1, W2, H1, TRUE);
  } else {
    ::MoveWindow(search_box, 0, H1 + (H1 - T) / 2, W, T, TRUE);
    ::MoveWindow(toolbar2->hwnd(), 0, 2 * H1, W2, H1, TRUE);
  }
}

LRESULT playlist_tool_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lparam));
      return 0;
    // The toolbars notify their parent, which is this strip, but the pane carries the commands
    // out.
    case WM_COMMAND:
      ::SendMessageW(pw->hwnd(), message, wparam, lparam);
      break;
    case WM_PAINT:
      paint_direct([](ID2D1RenderTarget* rt, const RECT& client) {
        fill_rect(rt, &client, get_def_rt_brush(false, color_t::back));
      });
      return 0;
    // An edit control asks its parent for its colours; the answer is the brush for its background.
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) != search_box) break;
      return search_box_colors(reinterpret_cast<HDC>(wparam));
  }
  return default_message(message, wparam, lparam);
}

// The reference data is the object pointer given to SetWindowSubclass in the constructor.
LRESULT CALLBACK playlist_tool_window_t::search_box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                         UINT_PTR, DWORD_PTR self) {
  (void)window;
  return call_for_loop(
      [&] { return reinterpret_cast<playlist_tool_window_t*>(self)->on_message_search_box(message, wparam, lparam); });
}

LRESULT playlist_tool_window_t::on_message_search_box(UINT message, WPARAM wparam, LPARAM lparam) {
  if (is_search_box_enter(message, wparam, lparam)) {
    // The task captures the pane's pointer and not the strip's, so it reads nothing of the strip
    // when it runs. Returning 0 keeps the key from the edit control.
    playlist_window_t* pane = pw;
    a_sync(1, false) << [pane] { pane->search_next_async(); };
    return 0;
  }
  return search_box_default(search_box, message, wparam, lparam);
}

}  // namespace g_t
