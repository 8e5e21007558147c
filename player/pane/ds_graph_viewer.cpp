// The filter-graph viewer window. UI thread.
#include "player/pane/ds_graph_viewer.h"

#include <commctrl.h>

#include <algorithm>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "player/pane/ds_graph_layout.h"
#include "ui/device/dpi.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {
// Paints the filter graph into an off-screen buffer and copies that buffer to the window. Messages
// enter through subclass_proc, which sets the view's wid scope and hands them to on_message. A
// paint runs update, which gets the boxes from layout_ds_graph, draws them shifted by the scroll
// positions and then refreshes both scroll bars. Scrolling and a new graph only invalidate the
// window, so the drawing is left to the next paint. The view keeps a raw pointer to the viewer,
// which closing the window clears before the object deletes itself.
constexpr wchar_t class_name[] = L"player_view_t_ds_graph_viewer_t";
}  // namespace

player_view_t::ds_graph_viewer_t::ds_graph_viewer_t(player_view_t* view) : view(view) {
  // Opening the viewer again registers the same class name; that call fails and the class from the
  // first time serves.
  WNDCLASSW wc = {};
  // Both styles invalidate the whole client area on a size change, so a resized buffer is copied
  // in full.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = dpi_t::top_level_def_window_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(100));
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name;
  ::RegisterClassW(&wc);
  handle.reset(::CreateWindowExW(0, class_name, L"direct show graph", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                 nullptr));
  TRACE(handle.get());
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  // The subclass was installed after creation, so on_message saw none of the sizes sent meanwhile;
  // the buffer gets its first size by hand.
  back_dc.resize(rc.right, rc.bottom);
  update();
  ::ShowWindow(handle.get(), SW_SHOW);
}

// The body runs before the members are destroyed, so messages the window receives while they go
// away no longer reach this object.
player_view_t::ds_graph_viewer_t::~ds_graph_viewer_t() {
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
}

void player_view_t::ds_graph_viewer_t::update() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  if (!back_dc.dc) back_dc.resize(client.right, client.bottom);
  HDC dc = back_dc.dc.get();
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  RECT measure = {0, 0, 100, 100};
  ::DrawTextW(dc, L"AAA", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  // The 32 is the 16 pixel text inset above and below: a 16 pixel line gives a box 48 high.
  const int box_h = measure.bottom - measure.top + 32;
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  h_scroll.cbSize = v_scroll.cbSize = sizeof(SCROLLINFO);
  h_scroll.fMask = v_scroll.fMask = SIF_ALL;
  ::GetScrollInfo(handle.get(), SB_HORZ, &h_scroll);
  ::GetScrollInfo(handle.get(), SB_VERT, &v_scroll);
  // Boxes are in content coordinates, so both offsets are subtracted when drawing: a top of 200
  // with vy 50 lands at 150.
  const int hx = h_scroll.nPos, vy = v_scroll.nPos;
  // Widths are measured on the buffer's own context with the font already selected, so they match
  // the text drawn below.
  const ds_graph_layout_t layout = layout_ds_graph(view->ds_graph_items, box_h, [dc](const std::wstring& name) {
    RECT r = {0, 0, 100, 100};
    ::DrawTextW(dc, name.c_str(), -1, &r, DT_CALCRECT | DT_VCENTER);
    return static_cast<int>(r.right - r.left);
  });
  for (const ds_graph_box_t& box : layout.boxes) {
    RECT r = box.rect;
    ::OffsetRect(&r, -hx, -vy);
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    RECT text = r;
    ::InflateRect(&text, -16, -16);
    const std::wstring& name = view->ds_graph_items[static_cast<size_t>(box.item)].name;
    ::DrawTextW(dc, name.c_str(), -1, &text, DT_SINGLELINE);
    if (box.has_parent) {
      ::MoveToEx(dc, box.parent.x - hx, box.parent.y - vy, nullptr);
      ::LineTo(dc, (box.rect.left + box.rect.right) / 2 - hx, box.rect.top - vy);
    }
  }
  ::SelectObject(dc, old_font);
  ::SetBkMode(dc, old_mode);

  // For content 1000, view 640 and metric 17, nMax is 1000 - 623 = 377. The system limits the
  // position to nMax - nPage + 1, here 368.
  auto set_bar = [&](int bar, SCROLLINFO& info, LONG content, LONG view_size, int metric) {
    info.nPage = 10;
    info.nMin = 0;
    // Content that is too large leaves SIF_POS out, which keeps the user's position. Content that
    // fits goes back to position 0, and its empty range hides the bar.
    if (content > view_size) {
      info.fMask = SIF_RANGE | SIF_PAGE;
      info.nMax = content - (view_size - ::GetSystemMetrics(metric));
    } else {
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMax = 0;
      info.nPos = 0;
    }
    ::SetScrollInfo(handle.get(), bar, &info, TRUE);
  };
  set_bar(SB_HORZ, h_scroll, layout.extent.cx, client.right, SM_CYHSCROLL);
  set_bar(SB_VERT, v_scroll, layout.extent.cy, client.bottom, SM_CXVSCROLL);
}

// The new position is not limited here, because SetScrollInfo does that: a line up at 0 asks for
// -1 and stays at 0.
void player_view_t::ds_graph_viewer_t::scroll(int bar, WPARAM wparam) {
  SCROLLINFO info = {sizeof info, SIF_ALL};
  ::GetScrollInfo(handle.get(), bar, &info);
  int pos = info.nPos;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(info.nPage); break;
    case SB_THUMBPOSITION:
    // The message carries only 16 bits of the thumb position, so dragging reaches at most 65535.
    case SB_THUMBTRACK: pos = HIWORD(wparam); break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
  }
  info.fMask = SIF_POS;
  info.nPos = pos;
  ::SetScrollInfo(handle.get(), bar, &info, TRUE);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// The first call creates the viewer, whose constructor shows it; later calls restore a minimized
// window or raise the existing one.
void player_view_t::show_ds_graph_viewer() {
  if (!ds_graph_viewer) {
    ds_graph_viewer = new ds_graph_viewer_t(this);
    return;
  }
  HWND window = ds_graph_viewer->hwnd();
  if (::IsIconic(window))
    ::ShowWindow(window, SW_SHOWNORMAL);
  else
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void player_view_t::show_new_graph() {
  if (ds_graph_viewer) ::InvalidateRect(ds_graph_viewer->hwnd(), nullptr, FALSE);
}

LRESULT player_view_t::ds_graph_viewer_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      // Runs before the client size is read below, so that size already counts a scroll bar which
      // update showed or hid.
      update();
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(handle.get(), &ps);
      RECT client;
      ::GetClientRect(handle.get(), &client);
      ::BitBlt(dc, 0, 0, client.right, client.bottom, back_dc.dc.get(), 0, 0, SRCCOPY);
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
    case WM_SIZE:
      back_dc.resize(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_CLOSE: {
      player_view_t* owner = view;
      // Cleared before the delete, so show_new_graph and show_ds_graph_viewer never find a pointer
      // to a dead viewer. After the delete no member may be touched, hence the immediate return.
      owner->ds_graph_viewer = nullptr;
      delete this;
      return 0;
    }
    case WM_HSCROLL:
      scroll(SB_HORZ, wparam);
      break;
    case WM_VSCROLL:
      scroll(SB_VERT, wparam);
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

LRESULT CALLBACK player_view_t::ds_graph_viewer_t::subclass_proc(HWND window, UINT message, WPARAM wparam,
                                                                  LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ds_graph_viewer_t*>(data);
  wid_scope_t scope(self->view->wid);
  // This is the window's last message: the subclass is taken off and the message goes straight to
  // the default handling, not to on_message.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, subclass_proc, 1);
    return ::DefSubclassProc(window, message, wparam, lparam);
  }
  return call_for_loop([&] { return self->on_message(message, wparam, lparam); });
}

}  // namespace g_t
