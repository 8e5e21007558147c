// The status bar: construction, metrics, pointer and capture, the drag of a path pane, the context
// menus and the clipboard. UI thread.
#include "ui/dnd/statusbar.h"

#include <windowsx.h>

#include <cstring>

#include "core/async/wid_scope.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/dnd/data_object.h"
#include "ui/widgets/menus/popupmenu.h"

namespace g_t {

// Builds the bar's window and turns its messages into tooltips, drags and menus for the panes.
// hit_test maps a client point to an index in panes, which the mouse and menu handlers share. A
// button press stores that index in pressed and captures the mouse; on_mouse_move then starts a
// drag once the pointer is far enough outside, while hover decides when the tooltip changes. The
// cut marks that the tooltip relies on come from the last paint.
statusbar_t::statusbar_t(HWND parent, pane_host_t* mw) : parent(parent), mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  register_class(L"statusbar_t", {});
  PROG_TRACE(handle.reset(::CreateWindowW(L"statusbar_t", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindow( L\"statusbar_t\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, nullptr, "
             "::GetModuleHandle( nullptr ), nullptr ) )");
  PROG_AS("drop_source.reset( NEW drop_source_t( this ) );", drop_source.attach(new drop_source_t(this)));
  HWND overlapped = ::GetAncestor(handle.get(), GA_ROOT);
  PROG_AS("tooltips = NEW tooltips_t( mw, overlapped );",
          tooltips = std::make_unique<tooltips_t>(mw, overlapped, false));
  rt = dx11_t::inst()->d2d_render_target.get();
  PROG_AS("back_dc.resize( 16, 16 );", back_dc.resize(16, 16));
  subclass();
}

// The tooltips and the bar's reference to the drop source go before the window they were made for
// is destroyed.
statusbar_t::~statusbar_t() {
  tooltips.reset();
  drop_source.reset();
  destroy();
}

void statusbar_t::reset() {
  for (pane_t& pane : panes) pane.text.clear();
  if (handle) ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// All sizes scale from 96 dpi with integer division: 144 dpi gives a font size of 27, a drag
// margin of 48 and a margin of 3. The text height is measured from the font, so the font must be
// set first.
void statusbar_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  tooltips->change_dpi(new_dpi);
  font.set(new_dpi * 18 / 96, 0);
  text_h = get_font_height(font.get());
  drag_margin = new_dpi * 32 / 96;
  margin = new_dpi * 2 / 96;
}

int statusbar_t::hit_test(int x, int y) const {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  POINT p = {x, y};
  if (!::PtInRect(&client, p)) return -1;
  int left = 0;
  for (size_t i = 0; i < panes.size(); ++i) {
    // The right edge belongs to the next pane: with widths 100 and 50, x = 99 hits pane 0 and x =
    // 100 hits pane 1. A pane of width 0 is never hit.
    if (left <= x && x < left + panes[i].width) return static_cast<int>(i);
    left += panes[i].width;
  }
  return -1;
}

void statusbar_t::copy_text(const std::wstring& text) {
  if (!::OpenClipboard(handle.get())) return;
  ::EmptyClipboard();
  // The size includes the terminator that CF_UNICODETEXT requires: "ab" takes 6 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
    if (void* p = ::GlobalLock(block)) {
      std::memcpy(p, text.c_str(), bytes);
      ::GlobalUnlock(block);
    }
    // After a successful call the system owns the block, so it may be freed here only when the
    // call fails.
    if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
  }
  ::CloseClipboard();
}

LRESULT statusbar_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  wid_scope_t scope(window_index_of(mw));
  switch (message) {
    case WM_SIZE:
      resize_back_buffer(back_dc);
      break;
    case WM_PAINT:
      paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The capture keeps mouse moves coming from outside the window, without which the drag
      // distance could not be noticed. A press beside the panes stores -1 and starts nothing.
      pressed = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      ::SetCapture(handle.get());
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      pressed = -1;
      ::ReleaseCapture();
      break;
    // Another window can take the capture without a button-up arriving here, so the press is
    // forgotten in this case as well.
    case WM_CAPTURECHANGED:
      pressed = -1;
      break;
    case WM_MOUSELEAVE:
      hover = -1;
      tooltips->hide();
      break;
    case WM_MOUSEMOVE:
      on_mouse_move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      break;
    case WM_CONTEXTMENU:
      on_context_menu(lparam);
      break;
    default:
      break;
  }
  return default_message(message, wparam, lparam);
}

void statusbar_t::on_mouse_move(int x, int y) {
  int i = hit_test(x, y);
  // Tooltip work happens only on a change of pane; otherwise each small move would hide the text
  // and show it again.
  if (i != hover) {
    hover = i;
    track_leave();
    tooltips->hide();
    if (i >= 0 && panes[i].is_truncated) tooltips->popup(panes[i].text.c_str(), 0, 0, 500, true);
  }
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // For a client width of 600 and a drag margin of 32, the drag starts at x = -33 or x = 632, but
  // not yet at -32 or 631.
  bool outside = x < -drag_margin || x >= client.right + drag_margin || y < -drag_margin ||
                 y >= client.bottom + drag_margin;
  // The owner can change the panes while a button is down, so the stored index is checked against
  // the present size.
  if (outside && pressed >= 0 && pressed < static_cast<int>(panes.size()) && panes[pressed].is_path)
    start_drag(pressed);
}

void statusbar_t::start_drag(int pane) {
  path_t path;
  if (!filesys_t::inst()->make_path(path, panes[pane].text.c_str())) return;
  // DoDragDrop runs its own message loop; with pressed still set, a mouse move handled there could
  // start a second drag.
  pressed = -1;
  path_t* items[] = {&path};
  DWORD effects = 0;
  data_object_base_t* object = data_object_base_t::create_data_object(items, 1, &effects);
  if (!object) return;
  // The bar shows where a pane's item lives: it may be linked or copied elsewhere, never moved away.
  effects &= ~static_cast<DWORD>(DROPEFFECT_MOVE);
  object->link_only = true;
  // The helper only supplies the drag image, so the drag goes on without one.
  if (IDragSourceHelper* helper = mw->get_drag_source_helper()) {
    POINT origin = {0, 0};
    helper->InitializeFromWindow(nullptr, &origin, static_cast<IDataObject*>(object));
  }
  DWORD effect = 0;
  ::DoDragDrop(static_cast<IDataObject*>(object), drop_source.get(), effects, &effect);
  // Gives up the creator's reference; a target that still needs the object holds its own.
  object->Release();
}

void statusbar_t::on_context_menu(LPARAM lparam) {
  POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ScreenToClient(handle.get(), &p);
  int i = hit_test(p.x, p.y);
  if (i < 0) return;
  if (panes[i].is_path) {
    path_t path;
    if (filesys_t::inst()->make_path(path, panes[i].text.c_str())) mw->show_item_context_menu(&path, false);
    // A path pane ends here even if its text names no item, so the copy menu is left to plain text
    // panes.
    return;
  }
  popupmenu_t menu(nullptr, mw);
  menu.change_dpi(dpi);
  popupmenu_t::item_t row;
  row.text = language_t::inst()->get_text(L"文字列をコピー");
  row.id = 1;
  menu.items.push_back(std::move(row));
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  RECT at = {cursor.x, cursor.y, cursor.x, cursor.y};
  if (menu.popup_block(handle.get(), &at, false, ::GetFocus()) == 1) copy_text(panes[i].text);
}

}  // namespace g_t
