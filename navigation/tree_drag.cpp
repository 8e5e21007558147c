// The folder tree in drag and drop: the drop-target slots that name and highlight the folder under a
// drag, the drop source and OLE drag of a folder dragged out with the left button, and the drag window
// of a right-button drag. UI thread.
#include "navigation/tree_drag.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "core/base/window_class.h"
#include "navigation/drag_out.h"
#include "navigation/tree_window.h"
#include "ui/device/device_loss.h"
#include "ui/dnd/data_object.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "core/async/message_loop.h"

namespace g_t {

using item_t = tree_view_t::item_t;

// --- Drop-target slots (points in screen coordinates).

path_t* tree_view_t::dt_hit_test(int x, int y) {
  POINT p = {x, y};
  ::ScreenToClient(handle.get(), &p);
  int row = -1;
  const hit_t hit = hit_test(p.x, p.y, &row);
  // A hit on a row's label, triangle or pin names its folder, and the row then indexes disp_list
  // unchecked, so hit_test must give a valid row for these three. The repaint is asked for just
  // when the row changes, so a drag resting on one row causes no further drawing.
  if (hit == hit_label || hit == hit_triangle || hit == hit_pin) {
    if (drop_row != row) {
      drop_row = row;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
    }
    // The pointer leads into the live tree item and carries no reference, so it holds only as long
    // as the item does.
    return &disp_list[static_cast<size_t>(row)]->path;
  }
  if (drop_row != -1) {
    drop_row = -1;
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  return nullptr;
}

void tree_view_t::dt_drag_enter(int, int) { ::InvalidateRect(handle.get(), nullptr, FALSE); }

// Nothing to do here, because dt_hit_test moves the highlight as it looks up the row.
void tree_view_t::dt_drag_over(int, int) {}

void tree_view_t::dt_drag_leave() {
  drop_row = -1;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void tree_view_t::dt_drop() { dt_drag_leave(); }

// --- Drag window.

tree_view_t::drag_window_t::drag_window_t(tree_view_t* tree) : tree(tree), mw(tree->tw->mw) {
  register_plain_window_class(L"tree_view_t_drag_window_t");
  handle = ::CreateWindowExW(WS_EX_LAYERED, L"tree_view_t_drag_window_t", L"", WS_POPUP, 0, 0, 16, 16, nullptr,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
  TRACE(handle);
  // The bitmap starts at the window's own 16 x 16; WM_SIZE and draw() keep the two in step
  // afterwards.
  back_dc.resize(16, 16);
  ::SetLayeredWindowAttributes(handle, 0, alpha, LWA_ALPHA);
  ::SetWindowSubclass(handle, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// The subclass goes before the window does, so the messages sent during DestroyWindow no longer
// reach this object.
tree_view_t::drag_window_t::~drag_window_t() {
  if (item) std::exchange(item, nullptr)->release();
  ::RemoveWindowSubclass(handle, subclass_proc, 1);
  ::DestroyWindow(handle);
}

void tree_view_t::drag_window_t::popup(item_t* dragged, int dragged_row) {
  // The new reference is taken before the old one is given back, so popping up the same item again
  // cannot free it in between.
  dragged->add_ref();
  if (item) item->release();
  item = dragged;
  row = dragged_row;
  grab_x = tree->press_x;
  // What remains is the press point's offset within its row: with rows 20 high, a press at y 67 in
  // row 3 gives 67 - 60 = 7.
  grab_y = tree->press_y - row * tree->get_item_height();
  POINT origin = {0, 0};
  ::ClientToScreen(mw->get_handle(), &origin);
  RECT client;
  ::GetClientRect(tree->hwnd(), &client);
  ::MoveWindow(handle, origin.x, origin.y, client.right, tree->get_item_height(), TRUE);
  draw();
  ::ShowWindow(handle, SW_SHOWNA);
  shown = true;
}

void tree_view_t::drag_window_t::move(int x, int y) {
  // With a grab point of (30, 7) and the cursor at screen (500, 400), the window's corner goes to
  // (470, 393).
  POINT p = {x, y};
  ::ClientToScreen(tree->hwnd(), &p);
  ::SetWindowPos(handle, nullptr, p.x - grab_x, p.y - grab_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void tree_view_t::drag_window_t::hide() {
  ::ShowWindow(handle, SW_HIDE);
  // The item and its reference stay after hiding: on_button_up hides the window first and then
  // opens item's path.
  shown = false;
}

void tree_view_t::drag_window_t::draw() {
  if (!item) return;
  RECT rc;
  ::GetClientRect(handle, &rc);
  // A side of zero is raised to 1, so the bitmap is never asked for with no area.
  back_dc.resize(std::max<int>(rc.right, 1), std::max<int>(rc.bottom, 1));
  ID2D1DCRenderTarget* target = dx11_t::inst()->d2d_render_target.get();
  target->BindDC(back_dc.dc.get(), &rc);
  target->BeginDraw();
  target->SetTransform(D2D1::Matrix3x2F::Identity());
  fill_rect(target, &rc, false, color_t::black);
  tree->draw_item_rt(target, rc, item, row, false);
  end_draw(target);
  // Text is drawn with GDI after end_draw, since the DC must not be used directly while Direct2D
  // is drawing to it.
  HDC dc = back_dc.dc.get();
  HGDIOBJ old_font = ::SelectObject(dc, tree->font.get());
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
  tree->draw_item_dc(dc, rc, item, row, false);
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);
}

LRESULT CALLBACK tree_view_t::drag_window_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                           UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<drag_window_t*>(data);
  return call_for_loop([&]() -> LRESULT {
    wid_scope_t scope(window_index_of(self->mw));
    switch (message) {
      case WM_NCACTIVATE:
        // The main window's caption stays active while the row follows the cursor.
        if (wparam) ::SendMessageW(self->mw->get_handle(), WM_NCACTIVATE, wparam, 0);
        break;
      case WM_SIZE:
        self->back_dc.resize(std::max<int>(LOWORD(lparam), 1), std::max<int>(HIWORD(lparam), 1));
        break;
      case WM_PAINT: {
        // The row is drawn afresh for each paint and then copied whole, so no earlier content of
        // the bitmap is relied on.
        self->draw();
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        RECT rc;
        ::GetClientRect(window, &rc);
        ::BitBlt(dc, 0, 0, rc.right, rc.bottom, self->back_dc.dc.get(), 0, 0, SRCCOPY);
        ::EndPaint(window, &ps);
        return 0;
      }
      case WM_SYSCOMMAND:
        // Windows uses the low four bits of wparam itself, so they are masked off before
        // comparing. Swallowing SC_KEYMENU keeps the Alt key from opening a window menu here.
        if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
        break;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  });
}

// --- OLE drag out and registration.

void tree_view_t::start_ole_drag(item_t* item) {
  // Set before the drag begins, because on_mouse_move starts one only while this is false;
  // on_button_up clears it.
  is_drag_source = true;
  drag_path_out(tw->mw, item->path, drop_source);
}

void tree_view_t::register_drop_target() {
  // The window must exist by now, as its handle is registered here; the tree's destructor revokes
  // the registration before letting the target go.
  drop_target.attach(new drop_target_t(this, tw->mw, handle.get()));
  tw->mw->register_drag_drop(handle.get(), drop_target.get());
}

}  // namespace g_t
