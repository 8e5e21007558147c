// Showing a tooltip: delay, placement beside its anchor, painting and the fade-in. UI thread.
#include <algorithm>

#include "core/base/trace.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/ui_clock.h"

namespace g_t {

namespace {

constexpr UINT text_format = DT_SINGLELINE | DT_HIDEPREFIX;

// The mouse cursor's box on screen.
RECT cursor_box() {
  CURSORINFO info = {sizeof(info)};
  ::GetCursorInfo(&info);
  POINT hot = {0, 0};
  ICONINFO icon = {};
  if (info.hCursor && ::GetIconInfo(info.hCursor, &icon)) {
    hot = {static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
    if (icon.hbmMask) ::DeleteObject(icon.hbmMask);
    if (icon.hbmColor) ::DeleteObject(icon.hbmColor);
  }
  LONG left = info.ptScreenPos.x - hot.x, top = info.ptScreenPos.y - hot.y;
  return {left, top, left + ::GetSystemMetrics(SM_CXCURSOR), top + ::GetSystemMetrics(SM_CYCURSOR)};
}

}  // namespace

void tooltips_impl_t::popup(const wchar_t* new_text, int x, int y, int delay_ms, bool cursor) {
  TRACE_ENTER();
  // A tooltip without a text would be an empty box: it hides instead, also one that is up or pending.
  if (!new_text || !*new_text) return hide();
  text = new_text;
  anchor = {x, y, x, y};
  at_cursor = cursor;
  if (quick_repeat && shown) {
    delay_ms = 1;
  } else if (delay_ms == 0) {
    alpha = 255;
    place_and_show();
    show();
    return;
  }
  ::ShowWindow(handle.get(), SW_HIDE);
  alpha = 10;
  ::SetTimer(handle.get(), delay_timer, delay_ms, nullptr);
}

void tooltips_impl_t::place_and_show() {
  HDC dc = ::GetDC(handle.get());
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  RECT measured = {0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), -1, &measured, text_format | DT_CALCRECT);
  ::SelectObject(dc, old_font);
  ::ReleaseDC(handle.get(), dc);
  if (at_cursor) anchor = cursor_box();
  const int width = measured.right - measured.left + 2 * margin, height = measured.bottom - measured.top + 2 * margin;
  MONITORINFO monitor = {sizeof(monitor)};
  ::GetMonitorInfoW(::MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // Beside the anchor, flipped to its other side where the work area ends there.
  int x = anchor.left;
  if (x + width > work.right) {
    x = anchor.left - width;
    if (x < work.left) x = 0;
  }
  int y = anchor.bottom;
  if (y + height > work.bottom) {
    y = anchor.top - height;
    if (y < work.top) y = 0;
  }
  ::SetLayeredWindowAttributes(handle.get(), 0, alpha, LWA_ALPHA);
  // Shown, placed and raised in one call: Wine maps a pop-up that ShowWindow shows where its X window
  // was stacked when it was made, which is under every window made or raised since (the frame, most of
  // all), and only the glow would be seen. HWND_TOP keeps a topmost tooltip among the topmost ones.
  ::SetWindowPos(handle.get(), HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  ::UpdateWindow(handle.get());
}

void tooltips_impl_t::show() {
  if (shadow) {
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(shadow->handle.get(), nullptr, &shadow->position, &shadow->size, shadow->dc.get(), &origin, 0,
                          &blend, ULW_ALPHA);
  }
  ::SetLayeredWindowAttributes(handle.get(), 0, alpha, LWA_ALPHA);
}

void tooltips_impl_t::fade_step() {
  // a approaches 260 by 1 % per millisecond since the fade began: 255 after 390 ms.
  const DWORD elapsed = ui_now() - fade_start;
  float a = 10.0f;
  for (DWORD i = 0; i < elapsed && a < 255.0f; ++i) a = a + (260.0f - a) * 0.01f;
  alpha = static_cast<BYTE>(std::clamp(static_cast<int>(a), 0, 255));
  show();
  if (alpha == 255) ::KillTimer(handle.get(), fade_timer);
}

void tooltips_impl_t::paint() {
  paint_direct([](ID2D1RenderTarget* target, const RECT& rc) {
    fill_rect(target, &rc, dx11_t::inst()->d2d_back_brush.get());
  }, [this](HDC dc, const RECT& rc) {
    HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    HGDIOBJ old_font = ::SelectObject(dc, font.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT inside = {rc.left + margin, rc.top + margin, rc.right - margin, rc.bottom - margin};
    ::DrawTextW(dc, text.c_str(), -1, &inside, text_format);
    ::SelectObject(dc, old_font);
    ::SelectObject(dc, old_brush);
    ::SelectObject(dc, old_pen);
  });
}

}  // namespace g_t
