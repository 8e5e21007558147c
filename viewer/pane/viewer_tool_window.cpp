// The viewer's tool strip: its bars and sliders, their layout, the page label and the slider messages.
// UI thread.
#include "viewer/pane/viewer_tool_window.h"

#include <algorithm>
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/widgets/menus/command_rows.h"
#include "ui/widgets/menus/menubar.h"
#include "viewer/pane/viewer_texts.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/wait_window.h"

namespace g_t {

namespace {

// Builds and runs the strip: five button bars made from fixed row tables, a page slider, a zoom
// slider and a page label the strip paints itself. Button presses and zoom moves are passed on to
// the pane as WM_COMMAND, while page moves go straight to the view. The pane's menu checks come
// back through update_ui, and the getters then read the button states. Height and placement both
// come from place_strip with the same widths. Whatever is read from the view's page list is read
// under the view's lock.
const command_row_t bar1[] = {{L"一番左へ", v_leftmost, 58}, {L"左へ", v_left, 12}, {L"一つ左へ", v_left_one, 6}};
const command_row_t bar2[] = {
    {L"一つ右へ", v_right_one, 7}, {L"右へ", v_right, 13}, {L"一番右へ", v_rightmost, 59}, separator_row};
const command_row_t bar3[] = {{L"次のフォルダへ", v_next_dir, 62}, {L"前のフォルダへ", v_prev_dir, 8}, separator_row};
const command_row_t bar4[] = {{L"ウィンドウに合わせる", v_fit_for_window, 38}, separator_row};
const command_row_t bar5[] = {{L"ルーペ", v_lupe, 43},
                              separator_row,
                              {L"見開きモード - 自動", v_auto_page, 15},
                              {L"見開きモード - 単ページ", v_one_page, 0},
                              {L"見開きモード - 見開き", v_two_pages, 14},
                              separator_row,
                              {L"見開き方向 - 右から左", v_right_to_left, 18},
                              {L"見開き方向 - 左から右", v_left_to_right, 17},
                              separator_row,
                              {L"フルスクリーン", v_fullscreen, 16},
                              separator_row};

}  // namespace

viewer_tool_window_t::viewer_tool_window_t(viewer_window_t* vw) : vw(vw) {
  TRACE_ENTER();
  wid = vw->wid;
  // The strip's window must exist before the bars and sliders, which take its handle as their
  // parent.
  create_child(L"viewer_tool_window_t", vw->hwnd());
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  toolbar1 = make_toolbar(vw->mw, handle.get(), bar1);
  toolbar2 = make_toolbar(vw->mw, handle.get(), bar2);
  toolbar3 = make_toolbar(vw->mw, handle.get(), bar3);
  toolbar4 = make_toolbar(vw->mw, handle.get(), bar4);
  toolbar5 = make_toolbar(vw->mw, handle.get(), bar5);
  trackbar = std::make_unique<trackbar_t>(vw->mw, handle.get());
  trackbar->set_size(1);
  // The slider sends these message numbers back to on_message: one asks for tooltip text, the
  // other reports a new position.
  trackbar->tip_msg = page_tip_message;
  trackbar->pos_msg = page_moved_message;
  zoom = std::make_unique<trackbar_t>(vw->mw, handle.get());
  // Starts with the image table, the one that applies while fit to window is off.
  zoom->set_size(image_zoom_count);
  zoom->tip_msg = zoom_tip_message;
  zoom->pos_msg = zoom_moved_message;
  zoom->wheel_inverted = true;
  page_dc.resize(16, 16);
  ::ShowWindow(handle.get(), SW_SHOW);
}

viewer_tool_window_t::~viewer_tool_window_t() {
  // The child controls go before destroy(): Windows destroys child windows together with their
  // parent, which would leave these objects holding dead handles.
  toolbar1.reset();
  toolbar2.reset();
  toolbar3.reset();
  toolbar4.reset();
  toolbar5.reset();
  trackbar.reset();
  zoom.reset();
  destroy();
}

toolbar_t::item_t* viewer_tool_window_t::get_tl_item(int id) const {
  for (toolbar_t* bar : {toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get()}) {
    const int i = bar->get_idx(id);
    // Points into the bar's own list, so use it at once and do not keep it across changes to that
    // list.
    if (i >= 0) return &bar->items[static_cast<size_t>(i)];
  }
  return nullptr;
}

int viewer_tool_window_t::state_of(int id) const {
  const toolbar_t::item_t* item = get_tl_item(id);
  // A button that no bar has reads as off.
  return item ? item->state : 0;
}

int viewer_tool_window_t::get_page_mode() const {
  if (state_of(v_one_page) == 1) return page_mode_single;
  if (state_of(v_two_pages) == 1) return page_mode_spread;
  return page_mode_auto;
}

bool viewer_tool_window_t::is_cover_one_page() const {
  const popupmenu_t::item_t* item = vw->menubar->get_pm_item(v_cover_one_page);
  return item && item->state == 1;
}

int viewer_tool_window_t::get_zoom() const {
  const popupmenu_t::item_t* big = vw->menubar->get_pm_item(v_big_fit);
  const bool fit = state_of(v_fit_for_window) == 1;
  // Plain fit needs all three: fit on, big fit off and the slider at 3, the 100% level. With big
  // fit on, the same position returns 100 instead of -1.
  if (fit && !(big && big->state == 1) && zoom->pos == 3) return -1;
  // The same position means different levels in the two tables: 5 is 150% here and 200% with fit
  // off. Clamping keeps a position left over from the longer table inside the shorter one, so 9
  // reads as 800% there.
  if (state_of(v_fit_for_window) != 0) return window_zoom_levels[std::clamp(zoom->pos, 0, window_zoom_count - 1)];
  return image_zoom_levels[std::clamp(zoom->pos, 0, image_zoom_count - 1)];
}

strip_widths_t viewer_tool_window_t::widths() const {
  strip_widths_t w;
  const toolbar_t* bars[] = {toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get()};
  // The index ties each width to its place: layout() lists the bars in the same order.
  for (int i = 0; i < 5; ++i) w.bar[i] = bars[i]->calc_size().cx;
  // The first bar's height serves for every row, and for the page label as well.
  w.row = toolbar1->calc_size().cy;
  w.zoom = zoom_width;
  w.page = page_width;
  return w;
}

int viewer_tool_window_t::calc_height(int width) const {
  const strip_widths_t w = widths();
  // Uses the same widths and placement as layout(), so the height the pane reserves fits the rows
  // that are placed at that width.
  return w.row * place_strip(w, width).rows;
}

void viewer_tool_window_t::layout(int width) {
  const strip_widths_t w = widths();
  const strip_places_t places = place_strip(w, width);
  toolbar_t* bars[] = {toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get()};
  auto move = [](HWND window, const RECT& r) {
    ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  for (int i = 0; i < 5; ++i) move(bars[i]->hwnd(), places.bar[i]);
  move(zoom->hwnd(), places.zoom);
  move(trackbar->hwnd(), places.pages);
  // The label's bitmap follows the row height; the lower bound of 1 avoids asking for an empty
  // bitmap.
  page_dc.resize(std::max(page_width, 1), std::max(w.row, 1));
}

void viewer_tool_window_t::update_ui() {
  // The ids must run without gaps in the order of the slider's positions, because the difference
  // is the position: v_zoom_25 + 3 sets position 3, which is 100% in the image table. With no row
  // checked the slider stays where it is.
  for (int id = v_zoom_25; id <= v_zoom_800; ++id) {
    const popupmenu_t::item_t* item = vw->menubar->get_pm_item(id);
    if (item && item->state == 1) zoom->set_pos(id - v_zoom_25);
  }
  for (toolbar_t* bar : {toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get()})
    bar->update(vw->menubar.get());
  // Comes after the bars are updated, because the direction is read from a button's state.
  trackbar->reversed = is_right_to_left();
  ::InvalidateRect(trackbar->hwnd(), nullptr, FALSE);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_tool_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  for (toolkit_window_t* part : std::initializer_list<toolkit_window_t*>{
           toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get(), trackbar.get(), zoom.get()})
    part->change_dpi(new_dpi);
  // widths() hands these on at the next layout. Nothing is moved here; the pane lays out its parts
  // once all of them have the new DPI.
  zoom_width = scale(100);
  page_width = scale(200);
  font.set(scale(18));
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_tool_window_t::reset() {
  trackbar->set_size(1);
  trackbar->tooltips->hide();
  for (toolbar_t* bar : {toolbar1.get(), toolbar2.get(), toolbar3.get(), toolbar4.get(), toolbar5.get()}) bar->reset();
}

std::wstring viewer_tool_window_t::label_text() const {
  viewer_view_t* view = vw->view.get();
  strip_label_in_t in;
  {
    // One lock covers all the reads, so page, count and labels belong to the same state of the
    // list. The text is put together after it is released.
    lock_t l(view->lock);
    in.page = view->page;
    in.count = static_cast<int>(view->items.size());
    in.pending_turns = view->pending_turns;
    in.wait_shown = view->wait_window && view->wait_window->shown;
    in.two_pages = view->is_two_pages(0);
    in.count = static_cast<int>(view->items.size());  // a divided picture may have grown the list
    in.right_to_left = is_right_to_left();
    auto label = [&](int i) { return page_label(view->items[i]->page_number, view->items[i]->second_half); };
    // The label lambda does not check its index, so these tests must. With an empty list both
    // labels stay empty.
    if (in.page >= 0 && in.page < in.count) in.first = label(in.page);
    if (in.page >= 0 && in.page + 1 < in.count) in.second = label(in.page + 1);
    // Counts pictures rather than list entries: the second half of picture 5 out of 10 reads "5(2)
    // / 10".
    if (view->undivided_count > 0) in.total = std::to_wstring(view->undivided_count);
  }
  return strip_label(in);
}

void viewer_tool_window_t::render() {
  // Draws at once, outside WM_PAINT, so the DC is fetched and released here.
  HDC dc = ::GetDC(handle.get());
  render(dc);
  ::ReleaseDC(handle.get(), dc);
}

void viewer_tool_window_t::render(HDC dc) {
  const std::wstring text = label_text();
  // While a wait window exists it shows the same text as the strip.
  if (viewer_view_t::wait_window_t* wait = vw->view->wait_window) {
    wait->set_text(text.c_str());
    ::InvalidateRect(wait->handle.get(), nullptr, FALSE);
  }
  const int h = toolbar1->calc_size().cy;
  ID2D1LinearGradientBrush* brush = get_def_rt_brush(false, color_t::back);
  RECT label = {0, 0, page_width, h};
  if (page_dc.dc) {
    rt->BindDC(page_dc.dc.get(), &label);
    rt->BeginDraw();
    rt->SetTransform(D2D1::Matrix3x2F::Identity());
    fill_rect(rt, &label, brush);
    // Drawing has to end before GDI writes text to the same DC, and before the render target is
    // bound to the window's DC further down.
    end_draw(rt);
    HDC memory = page_dc.dc.get();
    // The old mode, colour and font are kept and put back, since the memory DC outlives this call
    // and must not keep the font selected.
    const int mode = ::SetBkMode(memory, TRANSPARENT);
    const COLORREF colour = ::SetTextColor(memory, RGB(255, 255, 255));
    HGDIOBJ old_font = ::SelectObject(memory, font.get() ? font.get() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::DrawTextW(memory, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
    ::SelectObject(memory, old_font);
    ::SetTextColor(memory, colour);
    ::SetBkMode(memory, mode);
  }
  RECT client;
  ::GetClientRect(handle.get(), &client);
  rt->BindDC(dc, &client);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  fill_rect(rt, &client, brush);
  end_draw(rt);
  // The copy comes last because the background fill covers the whole strip. The label sits
  // directly to the right of the first bar.
  if (page_dc.dc)
    ::BitBlt(dc, toolbar1->calc_size().cx, 0, page_width, h, page_dc.dc.get(), 0, 0, SRCCOPY);
}

// The buffer must have room for 512 characters. A position outside the list leaves the text empty,
// which still writes a terminator.
void viewer_tool_window_t::write_tip(bool for_zoom, int pos, wchar_t* buffer) {
  std::wstring text;
  const language_t* texts = language_t::inst();
  if (for_zoom) {
    // One flag picks both the prefix and the table, so they cannot disagree: position 4 reads 125%
    // with fit on and 150% with it off.
    const bool fit = state_of(v_fit_for_window) != 0;
    text = zoom_tip_text(texts->get_text(fit ? L"ウィンドウの" : L"画像の"), fit, pos);
  } else {
    viewer_view_t* view = vw->view.get();
    // Held until the text is built, because the item pointer is taken from the view's list.
    lock_t l(view->lock);
    if (pos >= 0 && pos < static_cast<int>(view->items.size())) {
      const viewer_view_t::item_t* item = view->items[static_cast<size_t>(pos)];
      const wchar_t* key = L"%s ページ";
      text = page_tip_text(texts->get_text(key), key, page_label(item->page_number, item->second_half));
    }
  }
  // Cuts to 511 characters, which leaves the last place for the terminator.
  text.resize(std::min<size_t>(text.size(), 511));
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
}

LRESULT viewer_tool_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      ::SendMessageW(vw->hwnd(), message, wparam, lparam);
      break;
    case zoom_moved_message: {
      const popupmenu_t::item_t* fit = vw->menubar->get_pm_item(v_fit_for_window);
      // Each table has its own run of command ids, in the order of the slider's positions.
      // Position 4 sends v_fit_zoom_25 + 4 with fit on and v_zoom_25 + 4 without.
      const int base = fit && fit->state != 0 ? v_fit_zoom_25 : v_zoom_25;
      ::SendMessageW(vw->hwnd(), WM_COMMAND, static_cast<WPARAM>(base + zoom->pos), 0);
      return 0;
    }
    case page_moved_message:
      vw->view->set_page(trackbar->pos, false, true);
      return 0;
    case zoom_tip_message:
    case page_tip_message:
      // The position comes in wparam and the caller's buffer in lparam. The buffer is filled
      // before returning, so the message has to be sent, not posted.
      write_tip(message == zoom_tip_message, static_cast<int>(wparam), reinterpret_cast<wchar_t*>(lparam));
      return 0;
    case WM_SIZE:
      // Only the width matters here, since the rows follow from it.
      layout(LOWORD(lparam));
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
      HDC dc = ::BeginPaint(handle.get(), &ps);
      render(dc);
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
