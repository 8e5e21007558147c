// The extension-list pages: building, layout, the commit and its follow-ups. UI thread.
#include "settings/general/config_pain_exts.h"

#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

// Gives both extension-list pages one shared body: a label and an edit field tied, through a
// pointer to member, to one string setting. The constructor fills the field from that setting. A
// commit writes the field's text back and then calls follow_up(), where each derived page
// refreshes whatever reads its list.
config_pain_exts_t::config_pain_exts_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name,
                                       std::wstring config_values_t::*setting)
    : config_pane_t(mw, parent, class_name), setting(setting) {
  TRACE_ENTER();
  ig_static = create_control(L"STATIC", language_t::inst()->get_text(L"無視する書庫拡張子:"), WS_CHILD | WS_VISIBLE, 0,
                             "ig_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  ::SendMessageW(ig_static, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  // Copied out under the lock, so the edit control is filled from a private string that no other
  // thread can change meanwhile.
  const std::wstring text = pane_settings()->with_lock([&](const config_params_t& c) { return c.*setting; });
  ig_edit = create_control(L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0,
                           "ig_edit = ::CreateWindowEx( 0, L\"EDIT\", ... )");
  ::SendMessageW(ig_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

LRESULT config_pain_exts_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case pane_commit_message: {
      const int length = ::GetWindowTextLengthW(ig_edit);
      std::wstring text(static_cast<size_t>(length) + 1, L'\0');
      // The buffer has room for the terminator, and the returned count cuts it off again: for
      // "zip;rar" length is 7, the buffer holds 8 characters and text ends up with 7. An empty
      // field gives an empty string.
      text.resize(static_cast<size_t>(::GetWindowTextW(ig_edit, text.data(), length + 1)));
      // Threads that classify paths read the lists under the lock.
      pane_settings()->with_lock([&](config_params_t& c) { c.*setting = std::move(text); });
      // Must come after the store, since what it refreshes has to start from the new text.
      follow_up();
      break;
    }
    case WM_SIZE: {
      const int width = LOWORD(lparam);
      ::MoveWindow(ig_static, 16, 16, 150, 16, TRUE);
      ::MoveWindow(ig_edit, 132, 16, width - 198, 16, TRUE);
      break;
    }
  }
  return default_message(message, wparam, lparam);
}

config_pain_player_exts_t::config_pain_player_exts_t(main_window_base_t* mw, HWND parent)
    : config_pain_exts_t(mw, parent, L"config_pain_player_exts_t", &config_values_t::player_ignore_exts) {}

void config_pain_player_exts_t::follow_up() { main_windows_t::inst()->update_ignore_exts(); }

config_pain_susie_exts_t::config_pain_susie_exts_t(main_window_base_t* mw, HWND parent)
    : config_pain_exts_t(mw, parent, L"config_pain_susie_exts_t", &config_values_t::susie_archive_ignore_exts) {}

void config_pain_susie_exts_t::follow_up() { filesys_t::inst()->update_susie_archive_ignore_exts(); }

}  // namespace g_t
