// The page "フルスクリーン解除": its check box, flipped and stored by the pane on every click. UI thread.
#include "settings/general/config_pain_fullscreen.h"

#include "core/base/trace.h"
#include "ui/device/language.h"

namespace g_t {

// Shows one check box for a yes-or-no setting and keeps the two in step. The constructor ticks the
// box from the stored value, a click flips the box and stores the new state, and a commit stores
// whatever the box shows.
config_pain_player_is_exit_fullscreen_t::config_pain_player_is_exit_fullscreen_t(main_window_base_t* mw, HWND parent)
    : config_pane_t(mw, parent, L"config_pain_player_is_exit_fullscreen_t") {
  TRACE_ENTER();
  check = create_control(L"BUTTON", language_t::inst()->get_text(L"再生終了時にフルスクリーンを解除"),
                         WS_VISIBLE | WS_CHILD | BS_CHECKBOX, 1, "check = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  ::SendMessageW(check, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  if (pane_settings()->player_is_exit_fullscreen != 0) ::SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
}

LRESULT config_pain_player_is_exit_fullscreen_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == 1) {
        // BS_CHECKBOX does not toggle by itself, so the state read here is still the one before
        // the click. A ticked box is therefore unticked and stored as 0, an empty one ticked and
        // stored as 1.
        const bool ticked = ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
        ::SendMessageW(check, BM_SETCHECK, ticked ? BST_UNCHECKED : BST_CHECKED, 0);
        pane_settings()->player_is_exit_fullscreen = ticked ? 0 : 1;
      }
      break;
    case pane_commit_message:
      pane_settings()->player_is_exit_fullscreen = ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      break;
    case WM_SIZE:
      ::MoveWindow(check, 16, 16, LOWORD(lparam) - 16, 24, TRUE);
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
