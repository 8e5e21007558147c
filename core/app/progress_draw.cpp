// Layout and drawing of the start-up splash: a log scrolling up from the bottom, indented by nesting,
// with the steps still running pinned at the top once the log is longer than the window. Splash thread.
#include "core/app/progress.h"

#include "core/base/text_utils.h"

namespace g_t {

int progress_t::layout(entry_t* e, int n, int H, int h) {
  int running = 0;
  for (int i = 0; i < n; ++i) {
    e[i].level = running;
    if (!e[i].done) ++running;
    e[i].fits = false;
  }
  // Reserving room for running steps pushes entries out of the log, which may reserve more: repeat
  // until nothing changes (the reserve only grows, so this ends).
  int reserved = 0;
  for (bool first = true;; first = false) {
    if (!first) {
      int pinned = 0;
      for (int i = 0; i < n; ++i)
        if (!e[i].fits && !e[i].done) ++pinned;
      reserved = h * pinned;
    }
    bool changed = false;
    int y = H - h;
    for (int i = n - 1; i >= 0; --i, y -= h) {
      bool fits = reserved <= y;
      changed |= fits != e[i].fits;
      e[i].fits = fits;
    }
    if (!changed && !first) break;
  }
  return reserved;
}

namespace {

const wchar_t* text_of(progress_t::entry_t& e) {
  if (e.text) {
    e.wtext = ansi_to_wide(e.text);
    e.text = nullptr;
  }
  return e.wtext.c_str();
}

void draw_line(HDC dc, progress_t::entry_t& e, bool done, int W, int top, int h) {
  RECT text_rect = {16 * e.level, top, W - 32, top + h};
  ::DrawTextW(dc, text_of(e), -1, &text_rect, DT_NOPREFIX);
  RECT status_rect = {W - 32, top, W, top + h};
  COLORREF previous = ::SetTextColor(dc, done ? RGB(0, 255, 0) : RGB(255, 0, 0));
  ::DrawTextW(dc, done ? L"[OK]" : L"[DO]", -1, &status_rect, DT_NOPREFIX);
  ::SetTextColor(dc, previous);
}

}  // namespace

void progress_t::draw(HDC dc, HFONT font, int W, int H, int h, entry_t* e, int n) {
  HGDIOBJ old_font = ::SelectObject(dc, font);
  COLORREF old_text = ::SetTextColor(dc, RGB(255, 255, 255));
  COLORREF old_back = ::SetBkColor(dc, RGB(0, 0, 0));

  int reserved = layout(e, n, H, h);
  RECT all = {0, 0, W, H};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  int y = H;
  for (int i = n - 1; i >= 0; --i) {
    draw_line(dc, e[i], e[i].done, W, y - h, h);
    y -= h;
    if (reserved > y) break;
  }
  int y2 = 0;
  for (int i = 0; i < n; ++i) {
    if (e[i].done || e[i].fits) continue;
    RECT line = {0, y2, W, y2 + h};
    ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    draw_line(dc, e[i], false, W, y2, h);
    y2 += h;
  }

  ::SetBkColor(dc, old_back);
  ::SetTextColor(dc, old_text);
  ::SelectObject(dc, old_font);
}

}  // namespace g_t
