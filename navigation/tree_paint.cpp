// Drawing the folder tree: Direct2D for the row backgrounds, triangles and pin buttons, then GDI for the
// icons and names, into the back buffer. UI thread, under the program-wide lock.
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <shlobj.h>

#include <algorithm>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/item_icon.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

using item_t = tree_view_t::item_t;

namespace {

// Counted in square cells as wide as the strip is high, so cell 33 starts at 33 times that height.
constexpr int pin_cell = 33, unpinned_cell = 36;
constexpr UINT name_flags = DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX;

void fill(ID2D1RenderTarget* target, int left, int top, int right, int bottom, bool pressed, color_t color) {
  RECT rc = {left, top, right, bottom};
  fill_rect(target, &rc, pressed, color);
}

}  // namespace

// Layers a row's backgrounds, a later fill over an earlier one, then the triangle and the pin
// picture. Paint already holds the lock taken here, so it has to stay re-entrant.
void tree_view_t::draw_item_rt(ID2D1RenderTarget* target, const RECT& rect, item_t* item, int row, bool draw_pin) {
  lock_t lock(cs_t::inst());
  const bool idle = press_hit == hit_none;
  const bool hover_is_press = hover_hit == press_hit && hover_row == press_row;
  if (row < first_fixed_row || row > last_fixed_row)
    fill(target, rect.left, rect.top, rect.right, rect.bottom, false, color_t::special);
  if (item->is_current) fill(target, rect.left, rect.top, rect.right, rect.bottom, false, color_t::hover);
  if (drop_row >= 0 && drop_row == row)
    fill(target, rect.left, rect.top, rect.right, rect.bottom, false, color_t::special);

  // The part under the mouse, and the part the button went down on.
  auto lit = [&](int part, bool* pressed) {
    // Hover counts only while no press is recorded, so dragging away from a pressed part lights
    // nothing else.
    if (idle && hover_hit == part && hover_row == row) {
      *pressed = false;
      return true;
    }
    // The pressed part stays lit after the mouse leaves it, but with `pressed` false: press row
    // 3's label, move to row 4, and row 3 keeps the unpressed fill.
    if (press_hit == part && press_row == row) {
      *pressed = hover_is_press;
      return true;
    }
    return false;
  };
  bool pressed = false;
  if (lit(hit_label, &pressed)) fill(target, rect.left, rect.top, rect.right, rect.bottom, pressed, color_t::hover);
  const int box_left = rect.left + item->level * indent;
  // Unlike the label and the pin, a pressed triangle loses its fill while the mouse is elsewhere:
  // `lit` still returns true then, but all three terms in the brackets are false.
  if (lit(hit_triangle, &pressed) && (pressed || idle || hover_is_press))
    fill(target, box_left, rect.top, box_left + box_width, rect.bottom, pressed, color_t::hover);
  const bool pin_shown = is_pin_draw(item, row);
  if (pin_shown && lit(hit_pin, &pressed))
    fill(target, rect.right - pin_width, rect.top, rect.right, rect.bottom, pressed, color_t::hover);

  RECT box = {box_left, rect.top, box_left + box_width, rect.bottom};
  fill_triangle(target, &box, item->is_open ? 3 : 2);

  if (draw_pin && pin_shown && strip) {
    const float cell = strip->GetSize().height;
    // Integer steps from left to right: a cell height of 64 at 144 dpi gives 16, then 2304, then
    // 24.
    const int side = static_cast<int>(cell) / 4 * dpi / 96;
    const int index = item->is_pin ? pin_cell : unpinned_cell;
    const int left = rect.right - pin_width + (pin_width - side) / 2;
    const int top = rect.top + (rect.bottom - rect.top - side) / 2;
    D2D1_RECT_F source = {index * cell, 0, (index + 1) * cell, cell};
    D2D1_RECT_F dest = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + side),
                        static_cast<float>(top + side)};
    target->DrawBitmap(strip.get(), dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, source);
  }
}

void tree_view_t::draw_item_dc(HDC dc, const RECT& rect, item_t* item, int row, bool draw_pin) {
  lock_t lock(cs_t::inst());
  const int x0 = rect.left + item->level * indent + box_width;
  const int icon_x = x0 + (pin_width - text_height) / 2;
  const int icon_y = rect.top + (get_item_height() - text_height) / 2;
  // A negative icon_index falls back to the fast one, which may itself still be -1.
  const int index = item->icon_index >= 0 ? item->icon_index : item->icon_index_fast;
  draw_item_icon(dc, icon_x, icon_y, text_height, img_list,
                 {item->icon, index, item->overlay_index, (item->path.attributes & SFGAO_LINK) != 0},
                 filesys_t::inst()->link_icon);

  int right = rect.right;
  // The room is given up even when `draw_pin` is false, so the name is cut at the same place
  // either way.
  if (is_pin_draw(item, row)) right -= pin_width;
  RECT space = {x0 + pin_width, rect.top, right, rect.bottom};
  const bool bold = is_bold_item(item);
  HGDIOBJ old_font = ::SelectObject(dc, bold ? font_bold.get() : font.get());
  // The stored width has to belong to the font selected above, or the fit test below misjudges the
  // name.
  const int width = bold ? item->name_width_bold : item->name_width;
  SIZE dots = {};
  ::GetTextExtentPoint32W(dc, L"...", 3, &dots);
  const int room = space.right - space.left;
  const wchar_t* name = item->path.disp_name.c_str();
  const int length = static_cast<int>(item->path.disp_name.size());
  if (width <= room || room < dots.cx) {
    ::DrawTextW(dc, name, length, &space, name_flags);
    // Only draws with `draw_pin` set touch the flag; others leave the item's stored answer alone.
    if (draw_pin) item->is_truncated = room < dots.cx ? 1 : 0;
  } else {
    RECT clipped = space;
    // With 100 pixels of room and dots 9 wide, the name is cut at 91 and the dots take the last 9.
    clipped.right = space.right - dots.cx;
    ::DrawTextW(dc, name, length, &clipped, name_flags);
    RECT tail = {clipped.right, space.top, space.right, space.bottom};
    ::DrawTextW(dc, L"...", 3, &tail, name_flags);
    if (draw_pin) item->is_truncated = 1;
  }
  ::SelectObject(dc, old_font);
}

void tree_view_t::paint() {
  lock_t lock(cs_t::inst());
  PAINTSTRUCT ps;
  HDC window_dc = ::BeginPaint(handle.get(), &ps);
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int row_h = get_item_height();
  RECT area = ps.rcPaint;
  area.left = 0;
  // Widened to whole rows, since rows are drawn whole: at a row height of 22, 30 to 50 becomes 22
  // to 66.
  area.top = area.top / row_h * row_h;
  area.bottom = (area.bottom + row_h - 1) / row_h * row_h;
  if (!back_dc.dc || back_dc.img_w < rc.right || back_dc.img_h < rc.bottom)
    back_dc.resize(std::max<int>(rc.right, 1), std::max<int>(rc.bottom, 1));
  const int xoff = tw->h_scrollbar->pos * indent;
  auto each_row = [&](const auto& draw) {
    for (size_t r = 0; r < disp_list.size(); ++r) {
      const int top = static_cast<int>(r) * row_h;
      if (top + row_h <= area.top || top >= area.bottom || area.left >= rc.right) continue;
      // Only the left edge moves with the horizontal scroll; the right edge stays at the client's,
      // which keeps the pins in view.
      RECT row_rect = {-xoff, top, rc.right, top + row_h};
      draw(row_rect, disp_list[r], static_cast<int>(r));
    }
  };
  rt->BindDC(back_dc.dc.get(), &rc);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  // Clears the whole client although only the touched rows are redrawn: BeginPaint's DC clips the
  // final copy to the update region, so the window keeps its other rows.
  fill_rect(rt, &rc, false, color_t::black);
  each_row([&](const RECT& r, item_t* item, int row) { draw_item_rt(rt, r, item, row, true); });
  // Direct2D has to finish before GDI draws into the same DC, hence a second pass over the rows
  // for icons and names.
  end_draw(rt);

  HDC dc = back_dc.dc.get();
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  // An opaque text background would cover the row fills just drawn.
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
  each_row([&](const RECT& r, item_t* item, int row) { draw_item_dc(dc, r, item, row, true); });
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);

  ::BitBlt(window_dc, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  ::EndPaint(handle.get(), &ps);
}

}  // namespace g_t
