// The default filter profile page: its list, refilled when shown, and the commit with take-over. UI thread.
#include "settings/player/config_pain_def_ds_filter.h"

#include <string>
#include <vector>

#include "core/base/trace.h"
#include "core/settings/output_names.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

config_pain_player_def_ds_filter_t::config_pain_player_def_ds_filter_t(main_window_base_t* mw, HWND parent)
    : config_pane_t(mw, parent, L"config_pain_player_def_ds_filter_t") {
  TRACE_ENTER();
  f_static = create_control(L"STATIC", language_t::inst()->get_text(L"デフォルトの Direct Show フィルタプロファイル:"),
                            WS_CHILD | WS_VISIBLE, 0, "f_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  ::SendMessageW(f_static, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  f_combo = create_control(L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 1,
                           "f_combo = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  ::MoveWindow(f_combo, 0, 0, 100, 24, FALSE);
  update_combo();
  ::SendMessageW(f_combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

void config_pain_player_def_ds_filter_t::update_combo() {
  ::SendMessageW(f_combo, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(f_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language_t::inst()->get_text(L"前回終了時を受け継ぐ")));
  ::SendMessageW(f_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"none"));
  std::vector<std::wstring> names;
  std::wstring stored;
  bool take_over = false;
  pane_settings()->with_lock([&](const config_params_t& c) {
    for (const auto& f : c.ds_filters) names.push_back(f->name);
    stored = c.player_ds_filter;
    take_over = c.player_ds_filter_take_over != 0;
  });
  int candidate = same_name(stored, L"none") ? 1 : 0;
  for (size_t i = 0; i < names.size(); ++i) {
    ::SendMessageW(f_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    if (same_name(names[i], stored)) candidate = static_cast<int>(i) + 2;
  }
  ::SendMessageW(f_combo, CB_SETCURSEL, take_over ? 0 : static_cast<WPARAM>(candidate), 0);
}

void config_pain_player_def_ds_filter_t::commit() {
  const LRESULT selection = ::SendMessageW(f_combo, CB_GETCURSEL, 0, 0);
  if (selection != 0) {
    const int length = ::GetWindowTextLengthW(f_combo);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(f_combo, text.data(), length + 1)));
    pane_settings()->with_lock([&](config_params_t& c) {
      c.player_ds_filter = std::move(text);
      c.player_ds_filter_take_over = 0;
    });
    return;
  }
  std::wstring in_use;
  const bool known = main_windows_t::inst()->ds_filter_in_use(window_index_of(mw), &in_use);
  pane_settings()->with_lock([&](config_params_t& c) {
    if (known) c.player_ds_filter = in_use;
    c.player_ds_filter_take_over = 1;
  });
}

LRESULT config_pain_player_def_ds_filter_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wparam) update_combo();
      break;
    case pane_commit_message:
      commit();
      break;
    case WM_SIZE: {
      const int width = LOWORD(lparam);
      ::MoveWindow(f_static, 16, 16, width - 32, 16, TRUE);
      ::MoveWindow(f_combo, 16, 48, width - 32, 16, TRUE);
      break;
    }
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
