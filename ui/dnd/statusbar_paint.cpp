// Painting the status bar: the back, a separator after every pane, then each pane's text with its
// ellipsis, noting which panes were cut. UI thread.
#include <vector>

#include "ui/device/draw.h"
#include "ui/dnd/statusbar.h"

namespace g_t {

void statusbar_t::paint() {
  paint_back_buffered(
      back_dc,
      [this](ID2D1RenderTarget* target, const RECT& client) {
        fill_rect(target, &client, get_def_rt_brush(false, color_t::back));
        int x = 0;
        for (const pane_t& pane : panes) {
          x += pane.width;
          draw_line(target, x, margin, x, text_h + 1 + margin);
        }
      },
      [this](HDC dc, const RECT& client) {
        HGDIOBJ old_font = ::SelectObject(dc, font.get());
        int old_mode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
        int left = 0;
        for (pane_t& pane : panes) {
          RECT r = {left + margin + 1, margin, left + pane.width - margin, client.bottom - margin};
          // Room for the ellipsis that DT_MODIFYSTRING writes into the copy.
          std::vector<wchar_t> copy(pane.text.begin(), pane.text.end());
          copy.resize(pane.text.size() + 5, L'\0');
          UINT flags = DT_SINGLELINE | DT_MODIFYSTRING | DT_HIDEPREFIX |
                       (pane.is_path ? DT_PATH_ELLIPSIS : DT_WORD_ELLIPSIS);
          if (pane.align == 1) flags |= DT_RIGHT;
          if (pane.align == 2) flags |= DT_CENTER;
          ::DrawTextW(dc, copy.data(), static_cast<int>(pane.text.size()), &r, flags);
          pane.is_truncated = pane.text != copy.data();
          left += pane.width;
        }
        ::SetTextColor(dc, old_color);
        ::SetBkMode(dc, old_mode);
        ::SelectObject(dc, old_font);
      });
}

}  // namespace g_t
