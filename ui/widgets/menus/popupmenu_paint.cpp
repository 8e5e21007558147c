// Pop-up menu: painting the rows (Direct2D fills and strip images, then GDI bitmaps and texts). UI thread.
#include <windows.h>

#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/widgets/menus/popupmenu.h"

namespace g_t {

// Draws the menu in two passes over the same back buffer: draw_rows lays down the Direct2D fills
// and strip images, and draw_texts then puts the GDI bitmaps and texts on top. Both passes start
// at y = border and move down by get_stride(i) for each item, separators included, so a change to
// the step in one must be made in the other or texts drift off their rows. Neither changes the
// menu's state; they read items, hover and the visibility of the submenus' windows.
void popupmenu_t::paint() {
  paint_back_buffered(
      back_dc, [this](ID2D1RenderTarget* target, const RECT& client) { draw_rows(target, client); },
      [this](HDC dc, const RECT& client) { draw_texts(dc, client); });
}

void popupmenu_t::draw_rows(ID2D1RenderTarget* target, const RECT& client) {
  dx11_t* dx = dx11_t::inst();
  fill_rect(target, &client, dx->d2d_back_brush.get());
  const int width = client.right;
  int y = border;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const item_t& item = items[i];
    const int s = get_stride(i);
    if (item.id == -1) {
      RECT line = {pad_x, y + pad_y, width - pad_x, y + pad_y + 1};
      fill_rect(target, &line, dx->d2d_face_brush.get());
    }
    // A row whose submenu is on screen stays lit after the pointer has left this window and hover
    // has gone back to -1.
    const bool sub_shown = item.sub && item.sub->handle && ::IsWindowVisible(item.sub->handle.get());
    if ((i == hover || sub_shown) && item.state != -1) {
      RECT row = {border, y, width - border, y + s};
      fill_rect(target, &row, dx->d2d_hover_brush.get());
    }
    // Filled after the hover colour, so the mark of a switched-on row still shows while the row is
    // lit.
    if (item.state == 1) {
      RECT box = {border, y, border + image_size + 2 * pad_x, y + image_size + 2 * pad_y};
      fill_rect(target, &box, dx->d2d_hover_d_brush.get());
    }
    // The dot stands in for a missing strip image. Its radius is a quarter of the image:
    // image_size 16 gives r = 4, a dot 8 across in the middle of the box.
    if (item.image == -1 && item.state == 1) {
      const int cx = border + pad_x + image_size / 2, cy = y + pad_y + image_size / 2, r = (image_size / 2) / 2;
      RECT dot = {cx - r, cy - r, cx + r, cy + r};
      fill_ellipse(target, &dot);
    }
    ID2D1Bitmap* cells = item.state == -1 ? strip_gray.get() : strip.get();
    if (item.image >= 0 && cells) {
      // Strip cells are squares of 4 * image_base, scaled to image_size. With image_base 16, image
      // 2 is read from x 128 to 192.
      const float cell = 4.0f * image_base, top = static_cast<float>(y + (s - image_size) / 2);
      const float left = static_cast<float>(border + pad_x);
      const D2D1_RECT_F from = {item.image * cell, 0, (item.image + 1) * cell, cell};
      const D2D1_RECT_F to = {left, top, left + image_size, top + image_size};
      target->DrawBitmap(cells, to, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, from);
    }
    if (item.sub) {
      RECT arrow = {width - border - arrow_w - pad_x, y + pad_y, width - border - pad_x, y + s - pad_y};
      fill_triangle(target, &arrow, 2);
    }
    y += s;
  }
}

void popupmenu_t::draw_texts(HDC dc, const RECT& client) {
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  // Without the transparent mode GDI would fill a box behind each text and cover the fills of the
  // first pass.
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
  constexpr UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
  int y = border;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const item_t& item = items[i];
    const int s = get_stride(i);
    if (item.id != -1) {
      const int box_x = border + pad_x, box_y = y + (s - image_size) / 2;
      if (item.bitmap) {
        BITMAP info = {};
        ::GetObjectW(item.bitmap, sizeof(info), &info);
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old_bmp = ::SelectObject(source, item.bitmap);
        // Per-pixel alpha is only valid for a 32-bit source; other depths are copied opaque with
        // the constant alpha 255.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, static_cast<BYTE>(info.bmBitsPixel == 32 ? AC_SRC_ALPHA : 0)};
        ::GdiAlphaBlend(dc, box_x, box_y, image_size, image_size, source, 0, 0, info.bmWidth, info.bmHeight, blend);
        ::SelectObject(source, old_bmp);
        ::DeleteDC(source);
      }
      ::SetTextColor(dc, item.state == -1 ? RGB(0x3F, 0x3F, 0x3F) : RGB(255, 255, 255));
      // Starts one pad_x to the right of the box drawn for switched-on rows. DrawTextW clips to
      // this rectangle, so a long text is cut before the shortcut column.
      RECT text = {border + 3 * pad_x + image_size, y, shortcut_x - pad_x, y + s};
      ::DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, format);
      RECT shortcut = {shortcut_x, y, client.right - arrow_w - 3 * pad_x, y + s};
      ::DrawTextW(dc, item.shortcut.c_str(), static_cast<int>(item.shortcut.size()), &shortcut, format);
    }
    y += s;
  }
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);
}

}  // namespace g_t
