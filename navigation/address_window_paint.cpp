// The address bar's painting and its hover feedback (shadow and tooltip of a cut name). UI thread.
#include "navigation/address_window.h"

#include <commctrl.h>
#include <commoncontrols.h>
#include <shlobj.h>

#include "filesys/filesys_t.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/item_icon.h"

namespace g_t {

// Draws the address bar into an off-screen buffer and copies it to the window in one step.
// Direct2D lays down the backgrounds, highlights and triangles, then GDI puts the icon and the
// names on top in the same buffer. Mouse moves feed it: a change of part is kept in `hover`, the
// window is invalidated, and the next paint reads that field. Buffer x is window x minus the bar's
// left edge.
void address_window_t::paint() {
  RECT area;
  get_address_rect(&area);
  const int L = area.left, w = std::max<int>(1, area.right - area.left), h = std::max<int>(1, area.bottom);
  const int m = margin, a = arrow_width;
  const std::vector<cell_t> parts = cells();
  const std::wstring root_text = owner.viewer && owner.opened_text ? owner.opened_text() : std::wstring();
  if (!back_dc.dc) back_dc.resize(w, h);
  // The hover rule: the hovered part lights while nothing or that part is pressed.
  auto lit = [&](const cell_t& c) {
    return hover.hit == c.hit && hover.index == c.index && (pressed.hit == hit_none || pressed == hover);
  };
  const bool on_pressed = pressed.hit != hit_none && pressed == hover;
  const RECT target = {0, 0, w, h};
  rt->BindDC(back_dc.dc.get(), &target);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  fill_rect(rt, &target, false, color_t::back);
  // -1 marks the icon as the drop target, item indices starting at 0. The loop below skips the
  // icon's cell, so its band is filled here.
  if (drop_hover == -1) {
    RECT icon_band = {0, 0, text_height + 2 * m, h};
    fill_rect(rt, &icon_band, false, color_t::special);
  }
  for (const cell_t& c : parts) {
    if (c.hit == hit_icon) continue;
    RECT cell = {c.left - L, 0, c.right - L, h};
    if (c.hit == hit_item) {
      const item_t& item = *items[c.index];
      if (!root_text.empty() && same_path_text(item.path_text.c_str(), root_text.c_str()))
        fill_rect(rt, &cell, false, color_t::special);
      if (lit(c)) fill_rect(rt, &cell, on_pressed, color_t::hover);
      if (c.index == drop_hover) fill_rect(rt, &cell, false, color_t::special);
      continue;
    }
    if (lit(c)) fill_rect(rt, &cell, on_pressed, color_t::hover);
    fill_triangle(rt, &cell, c.hit == hit_omitted ? 0 : 2);
  }
  // GDI draws into the same DC next, so Direct2D has to be finished with it first.
  end_draw(rt);

  HDC dc = back_dc.dc.get();
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, font.get());
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::SetBkMode(dc, TRANSPARENT);
  {
    lock_t hold(lock);
    if (icon) {
      ::DrawIconEx(dc, m, m, icon, text_height, text_height, 0, nullptr, DI_NORMAL);
    } else if (IImageList* images = filesys_t::get_img_list(text_height)) {
      // Both fields hold an image index plus one: with icon_idx 0 and fast_icon_idx 8 image 7 is
      // drawn, and once icon_idx is 5, image 4.
      const int index = icon_idx >= 1 ? icon_idx - 1 : fast_icon_idx - 1;
      draw_list_image(dc, images, index, m, m, text_height);
      int overlay = 0;
      if (overlay_idx > 0 && SUCCEEDED(images->GetOverlayImage(overlay_idx, &overlay)))
        draw_list_image(dc, images, overlay, m, m, text_height);
    }
    if ((path.attributes & SFGAO_LINK) && filesys_t::inst()->link_icon)
      ::DrawIconEx(dc, m, m, filesys_t::inst()->link_icon, text_height, text_height, 0, nullptr, DI_NORMAL);
  }
  for (const cell_t& c : parts) {
    if (c.hit != hit_item) continue;
    const item_t& item = *items[c.index];
    const int x = c.left - L;
    // A name of 80 with margins of 4 needs a cell of 88; in a cell of 60 it counts as cut, and its
    // text ends with the bar, less arrow and margin.
    const bool clipped = c.right - c.left != item.width + 2 * m;
    RECT text = {x + m, m, clipped ? w - a - m : x + m + item.width, m + text_height};
    ::DrawTextW(dc, item.name.c_str(), static_cast<int>(item.name.size()), &text,
                DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  }
  ::RestoreDC(dc, saved);
  PAINTSTRUCT ps;
  HDC window_dc = ::BeginPaint(handle.get(), &ps);
  ::BitBlt(window_dc, L, 0, w, h, dc, 0, 0, SRCCOPY);
  ::EndPaint(handle.get(), &ps);
}

// The hover is rebuilt on a change of part only, not at each pixel, while drag_out gets each move
// made with a part pressed.
void address_window_t::on_mouse_move(int x, int y) {
  part_t now;
  now.hit = hit_test(x, y, &now.index);
  if (now != hover) show_hover(now);
  if (pressed.hit != hit_none) drag_out(x, y);
}

void address_window_t::show_hover(part_t now) {
  hover = now;
  track_leave();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  tooltips->hide();
  release_hover_shadow();
  RECT rc;
  get_rect(now.hit, now.index, &rc);
  // An empty rectangle means there is nothing to lift, so the old shadow just goes.
  if (!::IsRectEmpty(&rc)) {
    ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    hover_shadow = shadow_window_t::attach(mw, nullptr, handle.get(), dpi, &rc, 255);
  }
  if (now.hit == hit_item && now.index < static_cast<int>(items.size()) &&
      items[now.index]->truncated)
    tooltips->popup(items[now.index]->name.c_str(), 0, 0, 500, true);
}

}  // namespace g_t
