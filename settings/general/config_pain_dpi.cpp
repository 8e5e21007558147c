// The DPI pane. UI thread.
#include "settings/general/config_pain_dpi.h"

#include "settings/frame/config_window.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Edits the DPI value and its absolute flag, and applies each change while the settings window is
// still open. Both controls report through WM_COMMAND under these two ids; the handler stores the
// new state in the settings first and then calls change_dpi, because the main windows rebuild from
// the settings. A commit reads both controls again but only stores them.
constexpr int check_id = 1, number_id = 2;

}  // namespace

config_pain_dpi_t::config_pain_dpi_t(main_window_base_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_dpi_t"), window(window) {
  font.set(18, 0, nullptr);
  abs_check = create_control(L"BUTTON", language_t::inst()->get_text(L"絶対値で指定"),
                             BS_CHECKBOX | WS_VISIBLE | WS_CHILD, check_id,
                             "abs_check = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  dpi_static = create_control(L"STATIC", L"DPI:", WS_CHILD | WS_VISIBLE, 0,
                              "dpi_static = ::CreateWindowEx( 0, L\"STATIC\", L\"DPI:\", ... )");
  for (HWND control : {abs_check, dpi_static})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  config_params_t* settings = pane_settings();
  ::SendMessageW(abs_check, BM_SETCHECK, settings->is_dpi_abs ? BST_CHECKED : BST_UNCHECKED, 0);
  number = std::make_unique<dragging_input_t>(mw, handle.get(), 0, 0, 16, 16);
  number->max = max_dpi;
  number->min = min_dpi;
  number->set_value(settings->dpi);
  // This is the id the WM_COMMAND branch compares with the low word of wparam.
  number->id = number_id;
}

config_pain_dpi_t::~config_pain_dpi_t() {
  // The input was made with the pane's window as its parent, so it is released while that window
  // still exists.
  number.reset();
  destroy_window();
}

LRESULT config_pain_dpi_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  config_params_t* settings = pane_settings();
  switch (message) {
    case WM_SIZE:
      ::MoveWindow(abs_check, 16, 16, LOWORD(lparam) - 16, 24, TRUE);
      ::MoveWindow(dpi_static, 16, 56, 100, 24, TRUE);
      ::MoveWindow(number->hwnd(), 132, 56, 100, 16, TRUE);
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) == check_id) {
        // A BS_CHECKBOX button does not toggle itself, so this is the state before the click. If
        // it was checked, the box is cleared and is_dpi_abs becomes 0; otherwise it is checked and
        // the flag becomes 1.
        const bool checked = ::SendMessageW(abs_check, BM_GETCHECK, 0, 0) == BST_CHECKED;
        ::SendMessageW(abs_check, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
        settings->is_dpi_abs = checked ? 0 : 1;
        main_windows_t::inst()->change_dpi();
        return 0;
      }
      if (LOWORD(wparam) == number_id) {
        settings->dpi = static_cast<int>(number->get_value());
        main_windows_t::inst()->change_dpi();
        return 0;
      }
      break;
    case pane_commit_message:
      settings->is_dpi_abs = ::SendMessageW(abs_check, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      settings->dpi = static_cast<int>(number->get_value());
      // The commit ends here and is not passed on to the default handling.
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
