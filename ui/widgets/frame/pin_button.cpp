// The pin button: creation, pointer states, commands to the main window and painting. UI thread.
#include "ui/widgets/frame/pin_button.h"

#include <windowsx.h>

#include <utility>

#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

// Turns mouse input on a small child window into two commands for the frame and keeps the state
// that painting reads. Moving and leaving drive the hover state with its glow and tooltip, while
// button down and up drive the pressed and pinned states; the window is then invalidated so that
// paint() shows the result. The constructor creates the window before the tooltip and the drop
// target, which both need its handle.
pin_button_t::pin_button_t(pane_host_t* mw, ID2D1Bitmap* image, int image_index, const wchar_t* text)
    : mw(mw), image(image), image_index(image_index), text(text) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  register_class(L"pin_button_t", {});
  PROG_TRACE(handle.reset(::CreateWindowW(L"pin_button_t", L"", WS_CHILD, 0, 0, 300, 100, mw->get_handle(), nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindow( L\"pin_button_t\", L\"\", WS_CHILD, 0, 0, 300, 100, mw->handle, nullptr, "
             "::GetModuleHandle( nullptr ), nullptr ) )");
  rt = dx11_t::inst()->d2d_render_target.get();
  // The tip window is shared: every tooltips_t of the same main window with the same last argument
  // uses one window, so the handle passed here counts only for the first of them.
  PROG_AS("tooltips = NEW tooltips_t( mw, handle, false );",
          tooltips = std::make_unique<tooltips_t>(mw, handle.get(), false));
  drop_target.attach(new drop_target_t(this));
  PROG_AS("mw->register_drag_drop( handle, drop_target );", mw->register_drag_drop(handle.get(), drop_target.get()));
  subclass();
}

void pin_button_t::device_restored() {
  toolkit_window_t::device_restored();
  const dx11_t* dx = dx11_t::inst();
  dx->renew(image);
  dx->renew(image_disabled);
}

// OLE keeps its own reference to the registered drop target, which points back here through a
// plain pointer, so the registration is revoked first, while the window still exists. destroy()
// comes last because the steps before it belong to a living window.
pin_button_t::~pin_button_t() {
  ::RevokeDragDrop(handle.get());
  tooltips.reset();
  release_glow();
  drop_target.reset();
  image_disabled.reset();
  image.reset();
  destroy();
}

void pin_button_t::change_dpi(int new_dpi) {
  tooltips->change_dpi(new_dpi);
  toolkit_window_t::change_dpi(new_dpi);
  // Integer division drops the fraction: 144 DPI gives 24 pixels, and 100 DPI still gives 16.
  size = 16 * new_dpi / 96;
}

// A disabled button answers false everywhere, which also keeps it from hovering, pressing or
// toggling. PtInRect leaves out the right and bottom edges.
bool pin_button_t::hit_test(int x, int y) const {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  POINT p = {x, y};
  return enabled && ::PtInRect(&client, p);
}

RECT pin_button_t::icon_rect() const {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // A client area 30 pixels wide with a 16 pixel icon gives x = 7, so the icon spans 7 to 23. In
  // an area smaller than the icon the offset turns negative and the icon sticks out on both sides.
  int x = (client.right - size) / 2, y = (client.bottom - size) / 2;
  return {x, y, x + size, y + size};
}

// The pinned and enabled states survive a reset.
void pin_button_t::reset() {
  pressed = false;
  hover = false;
  release_glow();
  tooltips->hide();
}

// The pointer is cleared as the use is dropped, so a second call does nothing and the pool's count
// goes down once per glow.
void pin_button_t::release_glow() {
  if (shadow) std::exchange(shadow, nullptr)->release();
}

// SendMessageW returns after the frame has handled the command, so state the handler may read has
// to be set before the call. The lParam carries the object's address, not a window handle as
// ordinary control notifications do.
void pin_button_t::send_command(WPARAM code) {
  ::SendMessageW(mw->get_handle(), WM_COMMAND, code, reinterpret_cast<LPARAM>(this));
}

LRESULT pin_button_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      bool h = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      // Acting on a change alone keeps each further move inside the button from taking another
      // glow and sending the command again.
      if (h != hover) {
        hover = h;
        if (h) {
          shadow_window_t* glow = shadow_window_t::attach(mw, nullptr, handle.get(), dpi, 255);
          release_glow();
          shadow = glow;
        } else {
          release_glow();
        }
        if (hover) send_command(pin_hover_command);
        track_leave();
        tooltips->popup(text.c_str(), 0, 0, 500, true);
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      break;
    }
    case WM_LBUTTONDOWN:
      if (hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) {
        // With the capture held, the button-up message arrives here even when the pointer has left
        // the button.
        pressed = true;
        ::SetCapture(handle.get());
      }
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_LBUTTONUP:
      if (hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) {
        // The state flips before the command goes out, so the frame sees the new value. A release
        // outside the button leaves it as it was.
        pinned = !pinned;
        send_command(pin_click_command);
      }
      pressed = false;
      ::ReleaseCapture();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    // Also reached through ReleaseCapture above. When another window takes the capture, the press
    // ends without a toggle.
    case WM_CAPTURECHANGED:
      pressed = false;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSELEAVE:
      hover = false;
      release_glow();
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_PAINT:
      paint();
      return 0;
  }
  return default_message(message, wparam, lparam);
}

void pin_button_t::paint() {
  paint_direct([this](ID2D1RenderTarget* target, const RECT& client) {
    if (hover)
      fill_rect(target, &client, pressed || pinned, color_t::hover);
    else if (pinned)
      fill_rect(target, &client, true, color_t::hover);
    else
      fill_rect(target, &client, false, color_t::back);
    // A disabled button without an image of its own falls back to the normal one.
    ID2D1Bitmap* strip = enabled || !image_disabled ? image.get() : image_disabled.get();
    if (!strip) return;
    // Cells are squares as high as the strip: with a height of 16, index 2 reads x from 32 to 48.
    // DrawBitmap then scales that cell to the icon's size.
    float h = static_cast<float>(static_cast<int>(strip->GetSize().height));
    D2D1_RECT_F source = {image_index * h, 0, (image_index + 1) * h, h};
    RECT icon = icon_rect();
    D2D1_RECT_F dest = {static_cast<float>(icon.left), static_cast<float>(icon.top), static_cast<float>(icon.right),
                        static_cast<float>(icon.bottom)};
    target->DrawBitmap(strip, dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, source);
  });
}

}  // namespace g_t
