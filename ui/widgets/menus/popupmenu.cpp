// Pop-up menu: rows, metrics, layout, shortcut texts and lookups. UI thread.
#include "ui/widgets/menus/popupmenu.h"

#include <algorithm>
#include <utility>

#include "ui/device/dx11.h"
#include "ui/device/ui_settings.h"
#include "ui/widgets/menus/menubar.h"

namespace g_t {

namespace {

// Single-line measurement of `text` in the DC's font.
SIZE measure(HDC dc, const std::wstring& text) {
  RECT rc = {0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

}  // namespace

popupmenu_t::popupmenu_t(HWND owner, main_window_base_t* mw) : owner(owner), mw(mw) {
  rt = dx11_t::inst()->d2d_render_target.get();
}

popupmenu_t::~popupmenu_t() {
  // Submenus go first, and each pointer is nulled before its delete, so later steps that walk the
  // tree meet no deleted menu.
  for (item_t& item : items) delete std::exchange(item.sub, nullptr);
  set_modal(nullptr, 0);
  destroy_window();
  if (shadow) std::exchange(shadow, nullptr)->release();
}

void popupmenu_t::set_image(ID2D1Bitmap* normal, ID2D1Bitmap* gray) {
  strip = normal;
  strip_gray = gray;
  // The strip's size is read here, so `normal` must not be null. A strip 64 pixels high gives 16.
  image_base = static_cast<int>(strip->GetPixelSize().height) / 4;
  // Multiplying first keeps the fraction: 16 at 144 DPI gives 24, while 144 / 96 alone would be
  // cut to 1.
  image_size = image_base * dpi / 96;
}

void popupmenu_t::device_restored() {
  toolkit_window_t::device_restored();
  const dx11_t* dx = dx11_t::inst();
  dx->renew(strip);
  dx->renew(strip_gray);
}

void popupmenu_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  font.set(scale(18));
  pad_x = scale(6);
  pad_y = scale(4);
  arrow_w = scale(16);
  border = scale(2);
  image_size = image_base * dpi / 96;
  // Measures with the metrics set above. It lays the submenus out at their old scale too, which
  // their own change_dpi then replaces.
  update();
  for (item_t& item : items)
    if (item.sub) item.sub->change_dpi(new_dpi);
}

int popupmenu_t::get_stride(int index) const {
  // The text height plays no part: with pad_y 4 a separator takes 9 pixels and a row with image
  // size 16 takes 24.
  return items[index].id == -1 ? 2 * pad_y + 1 : image_size + 2 * pad_y;
}

int popupmenu_t::get_y(int index) const {
  int y = 0;
  for (int i = 0; i < index; ++i) y += get_stride(i);
  return y;
}

void popupmenu_t::update() {
  HDC dc = ::GetDC(handle.get());  // the screen's while the menu has no window
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  int text_w = 0, shortcut_w = 0, height = 2 * border;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // The widest text and the widest shortcut are found separately, since they may be in different
    // rows yet share two aligned columns.
    text_w = std::max(text_w, static_cast<int>(measure(dc, items[i].text).cx));
    shortcut_w = std::max(shortcut_w, static_cast<int>(measure(dc, items[i].shortcut).cx));
    height += get_stride(i);
  }
  ::SelectObject(dc, old_font);
  ::ReleaseDC(handle.get(), dc);
  const int width = arrow_w + 2 * border + 8 * pad_x + image_size + text_w + shortcut_w;
  // With arrow_w 16, border 2, pad_x 6, image size 16, text 100 and shortcut 50, the width is 234
  // and the shortcuts start at 146.
  shortcut_x = width - shortcut_w - arrow_w - 4 * pad_x + border;
  if (handle)
    ::SetWindowPos(handle.get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (item_t& item : items)
    if (item.sub) item.sub->update();
}

void popupmenu_t::update(menubar_t* bar) {
  for (item_t& item : items) {
    if (item.id == -1) continue;
    const item_t* found = bar->get_pm_item(item.id);
    // A row whose command the bar lacks keeps its state, and its submenu is not visited either.
    if (!found) continue;
    item.state = found->state;
    if (item.sub) item.sub->update(bar);
  }
}

void popupmenu_t::update_shortcut() {
  for (item_t& item : items) {
    // Cleared first, so a command that has lost its key binding does not keep showing the old one.
    item.shortcut.clear();
    if (const key_t* key = first_key_binding(item.id)) {
      wchar_t name[key_text_capacity];
      key->to_str(name);
      item.shortcut = name;
    }
    if (item.sub) item.sub->update_shortcut();
  }
  // The shortcut column may have changed width, so the layout is computed again once the texts are
  // in.
  update();
}

popupmenu_t::item_t* popupmenu_t::get_item(int id) {
  for (item_t& item : items) {
    // An id of -1 would match the first separator, so callers should pass a real command. The
    // pointer holds only until rows are added or removed.
    if (item.id == id) return &item;
    if (item.sub)
      if (item_t* found = item.sub->get_item(id)) return found;
  }
  return nullptr;
}

void popupmenu_t::reset() {
  if (shadow) std::exchange(shadow, nullptr)->release();
  for (item_t& item : items)
    if (item.sub) item.sub->reset();
}

bool popupmenu_t::is_own(HWND window) const { return window && (window == handle.get() || is_child(window)); }

bool popupmenu_t::is_child(HWND window) const {
  // A submenu without a window has a null handle, which a null `window` would otherwise match
  // below.
  if (!window) return false;
  for (const item_t& item : items)
    if (item.sub && (window == item.sub->handle.get() || item.sub->is_child(window))) return true;
  return false;
}

int popupmenu_t::hit_test(int x, int y) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  if (x < border || x >= rc.right - border || y < border || y >= rc.bottom - border) return -1;
  // With border 2 and strides of 24, y 2 to 26 is row 0 and y 27 to 50 is row 1. Separators are
  // returned like other rows, so the caller has to check the id.
  int y0 = border;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int s = get_stride(i);
    // The line between two rows belongs to the upper one.
    if (y >= y0 && y <= y0 + s) return i;
    y0 += s;
  }
  return -1;
}

}  // namespace g_t
