// Glow windows: creation, the pool, rendering and placing in the z-order. UI thread (a sizing frame may
// drive a glow of its own, outside the pool, from its own thread through attach_above).
#include "ui/widgets/glow/shadow_window.h"

#include <algorithm>
#include <cstring>

#include "core/base/ol_windows.h"
#include "core/base/trace.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Intersects `rect` with the client areas of `window`'s ancestors; returns the last window reached: the
// top-level frame of a child control, or `window` itself for a pop-up or top-level window.
HWND clip_by_ancestors(HWND window, RECT* rect) {
  HWND current = window;
  for (HWND up; (up = ::GetParent(current)) && (::GetWindowLongW(current, GWL_STYLE) & WS_CHILD); current = up) {
    RECT client;
    ::GetClientRect(up, &client);
    ::MapWindowPoints(up, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::IntersectRect(rect, rect, &client);
  }
  return current;
}

struct pool_t {
  std::vector<shadow_window_t*> list;
  ~pool_t() {
    for (shadow_window_t* s : list) delete s;
  }
};

}  // namespace

shadow_window_t::shadow_window_t(main_window_base_t* mw, HWND parent) : parent(parent), mw(mw) {
  TRACE_ENTER();
  swallows_key_menu = false;
  // Made at hover time (and by the sizing frame on its own thread): not a start-up step.
  window_class_t options;
  options.listed = false;
  register_class(L"shadow_window_t", options);
  TRACE_AS(handle.reset(::CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                          L"shadow_window_t", L"", WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( WS_EX_TRANSPARENT|WS_EX_LAYERED|WS_EX_NOACTIVATE|WS_EX_TOOLWINDOW, "
           "L\"shadow_window_t\", L\"\", WS_POPUP, 0, 0, 10, 10, parent, nullptr, ::GetModuleHandle( nullptr ), "
           "nullptr ) )");
  subclass(false);
}

shadow_window_t::~shadow_window_t() {
  if (dc && first_bmp_) ::SelectObject(dc.get(), first_bmp_);
  bmp.reset();
  dc.reset();
  destroy();
}

std::vector<shadow_window_t*>& shadow_window_t::sw_list() {
  static pool_t pool;
  return pool.list;
}

void shadow_window_t::destroy_all(main_window_base_t* mw) {
  auto& list = sw_list();
  auto gone = std::stable_partition(list.begin(), list.end(), [mw](shadow_window_t* s) { return s->mw != mw; });
  std::vector<shadow_window_t*> doomed(gone, list.end());
  list.erase(gone, list.end());
  for (shadow_window_t* s : doomed) delete s;
}

shadow_window_t* shadow_window_t::take(main_window_base_t* mw, HWND owner, bool match_main_window) {
  for (shadow_window_t* s : sw_list()) {
    // A glow whose owner was destroyed went with it: its entry stays unused.
    if (s->use_count != 0 || !s->handle || s->parent != owner) continue;
    if (match_main_window && s->mw != mw) continue;
    ::InterlockedIncrement(&s->use_count);
    return s;
  }
  auto* s = new shadow_window_t(mw, owner);
  sw_list().push_back(s);
  return s;
}

shadow_window_t* shadow_window_t::attach(main_window_base_t* mw, HWND, HWND window, int dpi, int alpha) {
  TRACE_ENTER();
  RECT rect;
  ::GetWindowRect(window, &rect);
  HWND owner = clip_by_ancestors(window, &rect);
  shadow_window_t* s = take(mw, owner, true);
  s->attach(window, dpi, &rect, alpha, false);
  return s;
}

shadow_window_t* shadow_window_t::attach(main_window_base_t* mw, HWND, HWND window, int dpi, RECT* rect, int) {
  TRACE_ENTER();
  HWND owner = clip_by_ancestors(window, rect);
  shadow_window_t* s = take(mw, owner, false);
  s->attach(window, dpi, rect, 255, false);
  return s;
}

void shadow_window_t::attach(HWND target, int dpi, RECT* rect, int alpha, bool inner) {
  TRACE_ENTER();
  render(target, dpi, rect, alpha, inner);
  HWND above = ol_windows_t::inst()->get_prev_window(target);
  show_below(above ? above : HWND_TOP);
}

void shadow_window_t::attach_above(HWND target, int dpi, RECT* rect, bool inner) {
  TRACE_ENTER();
  render(target, dpi, rect, 255, inner);
  HWND top = ::GetAncestor(target, GA_ROOT);
  // The glow goes under the window above the target (or on top when there is none); another program can
  // raise a window between the look and the move, which leaves the glow apart from the target. It is then
  // placed again from the new neighbour.
  for (int tries = 0; tries < 4; ++tries) {
    HWND above = top ? ::GetWindow(top, GW_HWNDPREV) : nullptr;
    // Already right above the window: nothing to move in the z-order.
    show_below(above == handle.get() ? nullptr : above ? above : HWND_TOP);
    if (!top || ::GetWindow(handle.get(), GW_HWNDNEXT) == top) return;
  }
}

void shadow_window_t::render(HWND target, int dpi, RECT* rect, int alpha, bool inner) {
  window = target;
  const int s = glow_width(dpi);
  const int width = rect->right - rect->left + 2 * s, height = rect->bottom - rect->top + 2 * s;
  HDC window_dc = ::GetDC(handle.get());
  if (!dc) TRACE_AS(dc.reset(::CreateCompatibleDC(window_dc)), "dc.reset( ::CreateCompatibleDC( window_dc ) )");
  BITMAPV5HEADER bi = {};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = width;
  bi.bV5Height = height;  // bottom-up
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  bitmap_handle_t old = std::move(bmp);
  TRACE_AS(bmp.reset(::CreateDIBSection(window_dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                        reinterpret_cast<void**>(&bits), nullptr, 0)),
           "bmp.reset( ::CreateDIBSection( window_dc, (BITMAPINFO *)&bi, DIB_RGB_COLORS, (void **)&bits, nullptr, "
           "0 ) )");
  HGDIOBJ previous = ::SelectObject(dc.get(), bmp.get());
  if (!first_bmp_) first_bmp_ = previous;
  old.reset();  // deselected above
  std::memset(bits, 0, static_cast<size_t>(width) * height * 4);
  paint_glow(bits, width, height, s, inner);

  position = {rect->left - s, rect->top - s};
  size = {width, height};
  POINT origin = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
  ::UpdateLayeredWindow(handle.get(), window_dc, &position, &size, dc.get(), &origin, 0, &blend, ULW_ALPHA);
  ::ReleaseDC(handle.get(), window_dc);
}

void shadow_window_t::show_below(HWND insert_after) {
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER;
  if (!insert_after) flags |= SWP_NOZORDER;
  ::SetWindowPos(handle.get(), insert_after, 0, 0, 0, 0, flags);
}

void shadow_window_t::update(HWND target, int dpi, int) {
  RECT rect;
  ::GetWindowRect(target, &rect);
  attach(target, dpi, &rect, 255, false);
}

void shadow_window_t::release() {
  if (::InterlockedDecrement(&use_count) == 0) detach();
}

void shadow_window_t::detach() {
  ::ShowWindow(handle.get(), SW_HIDE);
  window = nullptr;
}

}  // namespace g_t
