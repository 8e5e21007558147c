// A small toggle button with an icon of the image strip: the main window's pins of the tree, the
// playlist, the viewer and the player. It tells the main window when the pointer or a drag enters it
// (hover command) and when it was clicked (click command, after its pinned state toggled). Its drop
// target never takes a drop, so that a drag can rest on the button and go on into the pane it opens.
// UI thread; the drop target's count changes atomically.
#pragma once
#include <windows.h>
#include <d2d1_1.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "core/base/com_object.h"
#include "core/base/com_ptr.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

// WM_COMMAND codes a pin button sends its main window, with the button as lParam.
constexpr WPARAM pin_hover_command = 0xFFF0;
constexpr WPARAM pin_click_command = 0xFFF1;

class pin_button_t : public toolkit_window_t {
 public:
  class drop_target_t;

  // A hidden child of the main window's frame showing cell `image_index` of `image`, with the tooltip
  // `text` (already translated).
  pin_button_t(pane_host_t* mw, ID2D1Bitmap* image, int image_index, const wchar_t* text);
  ~pin_button_t() override;

  void change_dpi(int new_dpi) override;
  // Its bitmaps of the lost device become the new device's (dx11_t::renew).
  void device_restored() override;
  // Whether the client point lies on the enabled button.
  bool hit_test(int x, int y) const;
  // Where the icon is drawn in the client area: a `size` square, centred.
  RECT icon_rect() const;
  // Drops the pointer and press states, the glow and the tooltip (the main window becomes a spare).
  void reset();

  pane_host_t* mw;
  com_ptr_t<ID2D1Bitmap> image;
  com_ptr_t<ID2D1Bitmap> image_disabled;  // drawn while not enabled; none so far
  com_ptr_t<drop_target_t> drop_target;
  int image_index;
  bool pressed = false;
  bool hover = false;
  bool pinned = false;
  bool enabled = true;
  std::unique_ptr<tooltips_t> tooltips;
  std::wstring text;
  int size = 16;
  shadow_window_t* shadow = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void send_command(WPARAM code);
  void release_glow();
  void paint();
};

class pin_button_t::drop_target_t : public com_object_t<IDropTarget> {
 public:
  explicit drop_target_t(pin_button_t* owner) : owner(owner) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  pin_button_t* owner;

 private:
  ~drop_target_t() override = default;
};

}  // namespace g_t
