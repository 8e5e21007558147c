// The automatic input mute page. UI thread.
#include "ch_div/config/config_pain_audio_auto_input_mute.h"

#include "ch_div/config/config_window.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Shows one check box for the automatic input mute setting and keeps that setting in step with it.
// The constructor loads the box from the settings; a click then flips the box and stores its new
// state at once, and the commit message stores the state once more. Messages that are not fully
// handled here go on to the pane's default handling.
constexpr int check_id = 1;

bool checked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

config_pain_audio_auto_input_mute_t::config_pain_audio_auto_input_mute_t(main_window_base_t* mw,
                                                                         config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_audio_auto_input_mute_t"), window(window) {
  // The check box uses this font without copying it, so the font must outlive the box; the
  // destructor's body destroys the window before the members go.
  font.set(18, 0, nullptr);
  mute_check = create_control(L"BUTTON", language_t::inst()->get_text(L"入力を自動でミュートにする"),
                              BS_CHECKBOX | WS_VISIBLE | WS_CHILD, check_id,
                              "mute_check = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  ::SendMessageW(mute_check, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ::SendMessageW(mute_check, BM_SETCHECK, pane_settings()->player_audio_auto_input_mute ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT config_pain_audio_auto_input_mute_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      ::MoveWindow(mute_check, 16, 16, LOWORD(lparam) - 16, 24, TRUE);
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) != check_id) break;
      // BS_CHECKBOX leaves the flip to its owner.
      ::SendMessageW(mute_check, BM_SETCHECK, checked(mute_check) ? BST_UNCHECKED : BST_CHECKED, 0);
      // The state is read back after the flip, so the setting matches what the box now shows.
      pane_settings()->player_audio_auto_input_mute = checked(mute_check) ? 1 : 0;
      return 0;
    // Any nonzero stored value shows as checked, so a stored 5 is written back as 1 here.
    case pane_commit_message:
      pane_settings()->player_audio_auto_input_mute = checked(mute_check) ? 1 : 0;
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
