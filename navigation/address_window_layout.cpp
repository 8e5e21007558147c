// The address bar's layout: the address area between the toolbars, which segments fit, the cells of the
// drawn parts and the hit test. UI thread.
#include "navigation/address_window.h"

namespace g_t {

void address_window_t::get_address_rect(RECT* out) const {
  ::GetClientRect(handle.get(), out);
  out->left += tool->calc_size().cx;
  out->right -= right_tool()->calc_size().cx;
}

int address_window_t::drawable_item_size() const {
  RECT area;
  get_address_rect(&area);
  const int avail = area.right - area.left, m = margin, a = arrow_width, h = text_height;
  const int n = static_cast<int>(items.size());
  int total = 2 * m + a + h;
  for (const auto& item : items) total += item->width + 2 * m + a;
  if (total <= avail) return n;
  total = h + 2 * m + 2 * a;
  int count = 0;
  for (int i = n - 1; i >= 0; --i) {
    total += items[i]->width + 2 * m + a;
    if (total > avail) break;
    ++count;
  }
  return count;
}

std::vector<address_window_t::cell_t> address_window_t::cells() const {
  RECT area;
  get_address_rect(&area);
  const int L = area.left, R = area.right, m = margin, a = arrow_width, h = text_height;
  const int n = static_cast<int>(items.size()), drawn = drawable_item_size();
  std::vector<cell_t> out;
  out.push_back({hit_icon, 0, L + m, L + m + h});
  int x = L + 2 * m + h;
  out.push_back({hit_root_arrow, 0, x, x + a});
  x += a;
  if (drawn < n) {
    out.push_back({hit_omitted, 0, x, x + a});
    x += a;
  }
  if (drawn == 0 && n > 0) {
    // Not even the last segment fits: it alone is drawn, clipped, its arrow at the right end.
    out.push_back({hit_item, n - 1, x, R - a});
    out.push_back({hit_arrow, n - 1, R - a, R});
    return out;
  }
  for (int i = n - drawn; i < n; ++i) {
    const int name_right = x + items[i]->width + 2 * m;
    out.push_back({hit_item, i, x, name_right});
    out.push_back({hit_arrow, i, name_right, name_right + a});
    x = name_right + a;
  }
  return out;
}

int address_window_t::get_x(int index) const {
  const std::vector<cell_t> parts = cells();
  if (index == -2) return parts[1].left;
  if (index == -1) return parts[1].right;
  for (const cell_t& c : parts)
    if (c.hit == hit_arrow && c.index == index) return c.left;
  return 0;
}

address_window_t::hit_t address_window_t::hit_test(int x, int y, int* index) const {
  *index = 0;
  RECT area;
  get_address_rect(&area);
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return hit_none;
  for (const cell_t& c : cells()) {
    if (x < c.left || x >= c.right) continue;
    *index = c.index;
    return c.hit;
  }
  return hit_space;
}

void address_window_t::get_rect(hit_t hit, int index, RECT* out) const {
  *out = {};
  if (hit == hit_icon || hit == hit_space || hit == hit_none) return;
  RECT area;
  get_address_rect(&area);
  for (const cell_t& c : cells()) {
    if (c.hit != hit || c.index != index) continue;
    *out = {c.left, area.top, c.right, area.bottom};
    return;
  }
}

void address_window_t::update_items_width() {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  for (auto& item : items) {
    RECT measured = {};
    ::DrawTextW(dc, item->name.c_str(), static_cast<int>(item->name.size()), &measured,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    item->width = measured.right - measured.left;
    item->truncated = item->width >= max_item_width;
    if (item->truncated) item->width = max_item_width;
  }
  ::SelectObject(dc, old_font);
  ::ReleaseDC(nullptr, dc);
}

void address_window_t::on_size() {
  RECT area;
  get_address_rect(&area);
  const int w = std::max<int>(1, area.right - area.left), h = std::max<int>(1, area.bottom - area.top);
  back_dc.resize(w, h);
  ::MoveWindow(editor, area.left, 0, w, h, TRUE);
  ::MoveWindow(tool->hwnd(), 0, 0, tool->calc_size().cx, h, TRUE);
  toolbar_t* in_use = right_tool();
  for (toolbar_t* bar : {tool2.get(), tool3.get(), tool4.get()}) {
    if (bar != in_use) {
      ::ShowWindow(bar->hwnd(), SW_HIDE);
      continue;
    }
    ::MoveWindow(bar->hwnd(), area.right, 0, bar->calc_size().cx, h, TRUE);
    ::ShowWindow(bar->hwnd(), SW_SHOW);
  }
  ::ShowWindow(tool->hwnd(), SW_SHOW);
}

}  // namespace g_t
