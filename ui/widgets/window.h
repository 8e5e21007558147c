// The common pattern of the toolkit's windows: a class named like the type, a subclass that routes every
// message to `on_message`, painting through the shared render target, and `change_dpi`. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include <functional>

#include "core/base/handles.h"
#include "core/base/thread_record.h"
#include "ui/device/back_dc.h"
#include "ui/device/device_loss.h"

namespace g_t {

// How a toolkit window's class is registered.
struct window_class_t {
  WNDPROC proc = ::DefWindowProcW;  // top-level frames use dpi_t::top_level_def_window_proc
  HBRUSH background = nullptr;      // null: the stock null brush, so the system never erases the window
  HICON icon = nullptr;             // null: the standard application icon
  HCURSOR cursor = nullptr;         // null: the arrow
  bool class_cursor = true;         // false: none; the window sets the cursor itself on every move
  UINT style = CS_HREDRAW | CS_VREDRAW;
  bool listed = true;               // false: not a start-up step (windows made at hover time or off the UI thread)
};

class toolkit_window_t : public device_user_t {
 public:
  toolkit_window_t() = default;
  // Removes the subclass before the window goes, so no message reaches a half-destroyed object.
  virtual ~toolkit_window_t();
  toolkit_window_t(const toolkit_window_t&) = delete;
  toolkit_window_t& operator=(const toolkit_window_t&) = delete;

  HWND hwnd() const { return handle.get(); }
  // Stores the DPI; types that derive recompute their metrics with `scale` and pass it on.
  virtual void change_dpi(int new_dpi) { dpi = new_dpi; }
  // A metric given at 96 DPI, at the window's DPI (integer arithmetic).
  int scale(int at_96) const { return at_96 * dpi / 96; }
  // The device was built again: `rt` becomes the new shared render target. Types that keep objects of
  // the device drop or renew them too, and call this.
  void device_restored() override;

  window_t handle;
  ID2D1DCRenderTarget* rt = nullptr;  // the device's shared render target
  int dpi = 96;
  int wid = MAX_WINDOW;  // the main window it belongs to: g_wid while it handles a message; MAX_WINDOW: none

  static void register_class(const wchar_t* name, const window_class_t& options);

 protected:
  // Registers the class `name`, creates the child window (10 x 10 at (0, 0), no title), keeps the render
  // target and subclasses the window. Creation failure is fatal.
  void create_child(const wchar_t* name, HWND parent, const window_class_t& options = {});
  // Routes the messages of `handle` to `on_message`; `listed`: as a start-up step.
  void subclass(bool listed = true);
  // Removes the subclass and destroys the window.
  void destroy();

  // Handles what the type needs; everything else goes to `default_message`.
  virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  // The default processing, except that SC_KEYMENU returns 0 while `swallows_key_menu` is set.
  LRESULT default_message(UINT message, WPARAM wparam, LPARAM lparam);

  static bool is_key_menu(UINT message, WPARAM wparam) {
    return message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_KEYMENU;
  }
  // Alt or F10 over a toolkit window must not put the frame into its system-menu mode; the types that
  // leave it to the default processing (tooltips, shadows, number fields) clear this.
  bool swallows_key_menu = true;
  // Asks for WM_MOUSELEAVE.
  void track_leave();

  using draw_fn = std::function<void(ID2D1RenderTarget* rt, const RECT& client)>;
  using gdi_fn = std::function<void(HDC dc, const RECT& client)>;
  // WM_SIZE of a back-buffered window: the buffer follows the client size.
  void resize_back_buffer(back_dc_t& buffer);
  // WM_PAINT of a back-buffered window: draws into the buffer (Direct2D, then GDI; either may be empty)
  // and copies the client part to the window. With `redraw` false the buffer already shows the window as it is (a window only
  // moved or uncovered) and is only copied.
  void paint_back_buffered(back_dc_t& buffer, const draw_fn& draw, const gdi_fn& gdi = nullptr, bool redraw = true);
  // WM_PAINT of a directly painted window: Direct2D, then GDI on the window's paint DC.
  void paint_direct(const draw_fn& draw, const gdi_fn& gdi = nullptr);
  // WM_PAINT of a window that shows only black where its children leave it uncovered.
  void paint_black();

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR data);
  bool subclassed_ = false;
};

}  // namespace g_t
