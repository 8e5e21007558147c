// The translucency pane. UI thread.
#include "settings/general/config_pain_transparent.h"

#include "core/clients/moving_hatch.h"
#include "settings/frame/config_window.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Keeps one checkbox in step with the is_transparent setting. The constructor takes the box's
// state from the setting, a click writes the new state back at once and, when switching on, also
// calls start_process, and the commit message stores the box's state once more. Because clicks are
// stored directly, the setting changes before any commit arrives.
constexpr int check_id = 1;

}  // namespace

config_pain_transparent_t::config_pain_transparent_t(main_window_base_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_transparent_t") {
  font.set(18, 0, nullptr);
  check = create_control(L"BUTTON", language_t::inst()->get_text(L"ウィンドウ移動時に半透明にする"),
                         BS_CHECKBOX | WS_VISIBLE | WS_CHILD, check_id, "check = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  ::SendMessageW(check, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ::SendMessageW(check, BM_SETCHECK, pane_settings()->is_transparent ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT config_pain_transparent_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      ::MoveWindow(check, 16, 16, LOWORD(lparam) - 16, 24, TRUE);
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) != check_id) break;
      // A BS_CHECKBOX button does not flip itself, so BM_GETCHECK still gives the state before the
      // click and the handler sets the opposite one. With BS_AUTOCHECKBOX this code would undo the
      // flip.
      if (::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        ::SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
        pane_settings()->is_transparent = 0;
      } else {
        ::SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
        pane_settings()->is_transparent = 1;
        moving_hatch_t::inst()->start_process();
      }
      return 0;
    case pane_commit_message:
      pane_settings()->is_transparent = ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
