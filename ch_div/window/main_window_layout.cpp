// The channel divider's main window: effective DPI, the window's size around its controls, and their
// layout from left to right. UI thread.
#include "ch_div/window/main_window.h"

#include "core/clients/moving_hatch.h"
#include "ui/device/dpi.h"

namespace g_t {

void main_window_t::change_dpi(int dpi_setting, int monitor_dpi, RECT* suggested) {
  if (!suggested) monitor_dpi = dpi_t::inst()->get_dpi(handle);
  dpi = params_.is_dpi_abs ? dpi_setting : dpi_setting * monitor_dpi / 96;
  slider_width = base_slider_width * dpi / 96;
  main_strip->change_dpi(dpi);
  mute_strip->change_dpi(dpi);
  gain_slider->change_dpi(dpi);
  volume_slider->change_dpi(dpi);
  // The main menu passes it on to its submenus.
  main_menu->change_dpi(dpi);
  input_menu->change_dpi(dpi);
  output_menu->change_dpi(dpi);
  volume_mode_menu->change_dpi(dpi);

  const SIZE first = main_strip->calc_size(), second = mute_strip->calc_size();
  const int width = first.cx + second.cx + 2 * slider_width, height = first.cy;
  RECT r = {0, 0, width, height};
  ::AdjustWindowRectExForDpi(&r, window_style, FALSE, 0, monitor_dpi);
  ::SetWindowPos(handle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  ::PostMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  ::InvalidateRect(handle, nullptr, FALSE);
}

void main_window_t::on_size() {
  const SIZE first = main_strip->calc_size(), second = mute_strip->calc_size();
  const int h = first.cy;
  ::MoveWindow(main_strip->hwnd(), 0, 0, first.cx, h, TRUE);
  ::MoveWindow(gain_slider->hwnd(), first.cx, 0, slider_width, h, TRUE);
  ::MoveWindow(mute_strip->hwnd(), first.cx + slider_width, 0, second.cx, h, TRUE);
  ::MoveWindow(volume_slider->hwnd(), first.cx + slider_width + second.cx, 0, slider_width, h, TRUE);
  moving_hatch_t::inst()->on_size(handle);
}

}  // namespace g_t
