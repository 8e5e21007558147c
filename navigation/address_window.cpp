// The address bar: its path, metrics and painting. UI thread.
#include "navigation/address_window.h"

#include "core/base/text_utils.h"
#include "ui/device/draw.h"

namespace g_t {

address_window_t::address_window_t(pane_host_t* mw, HWND parent) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"address_window_t", parent);
}

void address_window_t::set_path(const path_t& shown) {
  path = shown;
  ::SetWindowTextW(handle.get(), path.path.c_str());
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void address_window_t::reset() { set_path(path_t()); }

void address_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  font.set(scale(18));
  text_h = get_font_height(font.get());
  margin = scale(4);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

LRESULT address_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      resize_back_buffer(back_dc);
      break;
    case WM_PAINT:
      paint_back_buffered(
          back_dc, [](ID2D1RenderTarget* target, const RECT& client) { fill_rect(target, &client, false, color_t::back); },
          [this](HDC dc, const RECT& client) {
            // The desktop's path text is empty: its name stands for it.
            const path_wstring_t& text = path.path.size() ? path.path : path.disp_name;
            RECT area = {client.left + margin, client.top, client.right - margin, client.bottom};
            HGDIOBJ old_font = ::SelectObject(dc, font.get());
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, RGB(255, 255, 255));
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
            ::SelectObject(dc, old_font);
          });
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
