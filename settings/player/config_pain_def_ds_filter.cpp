// The default filter profile page: its list, refilled when shown, and the commit with take-over. UI thread.
#include "settings/player/config_pain_def_ds_filter.h"

#include <string>
#include <vector>

#include "core/base/trace.h"
#include "core/settings/output_names.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

// Lets the user choose the default filter profile from a combo whose first two rows are fixed: 0
// is take-over and 1 is "none". update_combo rebuilds the rows from the settings, here and on each
// showing of the page, and commit turns the selected row back into a name and a take-over flag.
// Both sides rely on the fixed rows, so adding one means changing the offsets in update_combo and
// the test for 0 in commit.
config_pain_player_def_ds_filter_t::config_pain_player_def_ds_filter_t(main_window_base_t* mw, HWND parent)
    : combo_page_t(mw, parent, L"config_pain_player_def_ds_filter_t") {
  TRACE_ENTER();
  create_label_and_combo(language_t::inst()->get_text(L"デフォルトの Direct Show フィルタプロファイル:"));
  update_combo();
  ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

void config_pain_player_def_ds_filter_t::update_combo() {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language_t::inst()->get_text(L"前回終了時を受け継ぐ")));
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"none"));
  std::vector<std::wstring> names;
  std::wstring stored;
  bool take_over = false;
  // Names are copied under the lock so that the combo messages below run without holding it.
  pane_settings()->with_lock([&](const config_params_t& c) {
    for (const auto& f : c.ds_filters) names.push_back(f->name);
    stored = c.player_ds_filter;
    take_over = c.player_ds_filter_take_over != 0;
  });
  // Row 1 if the stored name is "none", otherwise row 0 as the fallback for a name that matches no
  // profile.
  int candidate = same_name(stored, L"none") ? 1 : 0;
  for (size_t i = 0; i < names.size(); ++i) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    // The + 2 skips the two fixed rows: with profiles {A, B} and stored "b" the row is 3. A later
    // match replaces an earlier one.
    if (same_name(names[i], stored)) candidate = static_cast<int>(i) + 2;
  }
  ::SendMessageW(combo, CB_SETCURSEL, take_over ? 0 : static_cast<WPARAM>(candidate), 0);
}

void config_pain_player_def_ds_filter_t::commit() {
  const LRESULT selection = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selection != 0) {
    // Row 1 stores the literal text "none", which update_combo recognises again.
    std::wstring text = combo_text(combo);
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
  // WM_SHOWWINDOW has a nonzero wparam when the window is being shown; hiding leaves the list as
  // it is.
  if (message == WM_SHOWWINDOW && wparam) update_combo();
  return combo_page_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
