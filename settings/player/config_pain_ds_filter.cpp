// The filter profile editor: building, the category listing, the list edits, save, load and delete, and
// the layout. UI thread.
#include "settings/player/config_pain_ds_filter.h"

#include <algorithm>

#include "core/base/trace.h"
#include "core/settings/output_names.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Edits named, ordered lists of DirectShow filters. Choosing a category fills the left list, the
// arrow buttons copy names to the right list or drop them there, and save, load and delete act on
// the profile named in the edit box. The right list is just a working copy: it reaches the
// settings through the save button, as this page handles no commit message. Profile access goes
// through the settings lock, and the name box's rows and the players' menus are brought in line
// after it is released.
constexpr int name_capacity = 512;  // the name box is read as 511 characters and the terminator

// LB_GETTEXT also writes a terminator that LB_GETTEXTLEN does not count, hence the extra
// character, which the final resize cuts off. An invalid index gives an empty string.
std::wstring list_box_text(HWND list, int index) {
  const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
  return text;
}

int list_box_count(HWND list) { return static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// The profile of that name in any letter case, or the list's end.
auto find_profile(config_params_t& c, const std::wstring& name) {
  return std::find_if(c.ds_filters.begin(), c.ds_filters.end(),
                      [&](const std::unique_ptr<ds_filter_t>& f) { return same_name(f->name, name); });
}

}  // namespace

// CB_SETCURSEL sends no CBN_SELCHANGE, so the constructor ends by sending itself that
// notification; without it the left list would stay empty until the user picked a category.
config_pain_player_ds_filter_t::config_pain_player_ds_filter_t(main_window_base_t* mw, HWND parent)
    : config_pane_t(mw, parent, L"config_pain_player_ds_filter_t") {
  TRACE_ENTER();
  const language_t* texts = language_t::inst();
  constexpr DWORD child = WS_CHILD | WS_VISIBLE;
  categ_combo = create_control(L"COMBOBOX", L"", child | CBS_DROPDOWNLIST | WS_VSCROLL, category_id,
                               "categ_combo = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  all_filters = create_control(L"LISTBOX", L"", child | WS_BORDER | LBS_SORT | WS_VSCROLL, 0,
                               "all_filters = ::CreateWindowEx( 0, L\"LISTBOX\", ... )");
  // No LBS_SORT here, unlike in the list above: the order of the rows is the order saved in the
  // profile.
  filters = create_control(L"LISTBOX", L"", child | WS_BORDER | WS_VSCROLL, 0,
                           "filters = ::CreateWindowEx( 0, L\"LISTBOX\", ... )");
  add_btn = create_control(L"BUTTON", L">>", child, add_id, "add_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  remove_btn = create_control(L"BUTTON", L"<<", child, remove_id, "remove_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  save_btn = create_control(L"BUTTON", texts->get_text(L"保存"), child, save_id,
                            "save_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  load_btn = create_control(L"BUTTON", texts->get_text(L"読み込み"), child, load_id,
                            "load_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  delete_btn = create_control(L"BUTTON", texts->get_text(L"削除"), child, delete_id,
                              "delete_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  combo = create_control(L"COMBOBOX", L"", child | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, name_id,
                         "combo = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  for (HWND control : {categ_combo, all_filters, filters, add_btn, remove_btn, save_btn, load_btn, delete_btn, combo})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ::SendMessageW(combo, CB_LIMITTEXT, name_capacity - 1, 0);

  pane_settings()->with_lock([&](const config_params_t& c) {
    for (const auto& f : c.ds_filters) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f->name.c_str()));
  });
  // Chooser row n above 0 stands for table[n - 1], so the rows must be added in table order and
  // the combo must stay unsorted.
  table = category_table();
  ::SendMessageW(categ_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"all filters"));
  for (const auto& row : table) ::SendMessageW(categ_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.second.c_str()));
  ::SendMessageW(categ_combo, CB_SETCURSEL, 0, 0);
  ::SendMessageW(handle.get(), WM_COMMAND, MAKEWPARAM(category_id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(categ_combo));
}

void config_pain_player_ds_filter_t::fill_all_filters() {
  const int chosen = static_cast<int>(::SendMessageW(categ_combo, CB_GETCURSEL, 0, 0));
  if (chosen < 0) return;
  ::SendMessageW(all_filters, LB_RESETCONTENT, 0, 0);
  // Turns the chooser row into a half-open range of table rows: row 0 covers the whole table, row
  // 3 gives first = 2 and last = 3, a single category.
  const size_t first = chosen == 0 ? 0 : static_cast<size_t>(chosen - 1);
  const size_t last = chosen == 0 ? table.size() : std::min(table.size(), first + 1);
  // A filter registered under several categories is listed once for each.
  for (size_t row = first; row < last; ++row)
    for (const std::wstring& name : list_category_filter_names(table[row].first))
      ::SendMessageW(all_filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

bool config_pain_player_ds_filter_t::add_filter() {
  const int at = static_cast<int>(::SendMessageW(all_filters, LB_GETCURSEL, 0, 0));
  // Nothing selected counts as success, since false is kept for a duplicate.
  if (at < 0) return true;
  const std::wstring name = list_box_text(all_filters, at);
  for (int i = 0; i < list_box_count(filters); ++i)
    if (same_name(list_box_text(filters, i), name)) return false;
  ::SendMessageW(filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  return true;
}

void config_pain_player_ds_filter_t::remove_filter() {
  const int at = static_cast<int>(::SendMessageW(filters, LB_GETCURSEL, 0, 0));
  if (at >= 0) ::SendMessageW(filters, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
}

std::wstring config_pain_player_ds_filter_t::profile_name() const {
  wchar_t text[name_capacity] = {};
  ::GetWindowTextW(combo, text, name_capacity);
  return text;
}

void config_pain_player_ds_filter_t::save_profile() {
  const std::wstring name = profile_name();
  std::vector<std::wstring> edited;
  for (int i = 0; i < list_box_count(filters); ++i) edited.push_back(list_box_text(filters, i));
  // The players read the profiles on their own threads.
  const bool created = pane_settings()->with_lock([&](config_params_t& c) {
    // The match ignores case and the stored spelling stays: saving as "movie" when "Movie" exists
    // replaces the filters of "Movie" and creates nothing.
    auto found = find_profile(c, name);
    const bool fresh = found == c.ds_filters.end();
    if (fresh) {
      c.ds_filters.push_back(std::make_unique<ds_filter_t>(ds_filter_t{name, {}}));
      // push_back may move the vector's storage, so the iterator is taken anew.
      found = c.ds_filters.end() - 1;
    }
    (*found)->filters = std::move(edited);
    return fresh;
  });
  // A row is added just for a new profile; overwriting one would otherwise list its name twice.
  if (created) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  main_windows_t::inst()->update_ds_filter_menu();
}

void config_pain_player_ds_filter_t::load_profile() {
  const std::wstring name = profile_name();
  std::vector<std::wstring> stored;
  const bool found = pane_settings()->with_lock([&](config_params_t& c) {
    auto profile = find_profile(c, name);
    if (profile == c.ds_filters.end()) return false;
    // A copy, because the profile may change or go once the lock is released.
    stored = (*profile)->filters;
    return true;
  });
  // An unknown name leaves the working list untouched.
  if (!found) return;
  ::SendMessageW(filters, LB_RESETCONTENT, 0, 0);
  for (const std::wstring& filter : stored) ::SendMessageW(filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.c_str()));
}

void config_pain_player_ds_filter_t::delete_profile() {
  const std::wstring name = profile_name();
  // Ownership is moved out of the list before the erase, so the profile outlives the lock and its
  // stored name is still there to find the combo row.
  std::unique_ptr<ds_filter_t> removed = pane_settings()->with_lock([&](config_params_t& c) {
    std::unique_ptr<ds_filter_t> taken;
    auto profile = find_profile(c, name);
    if (profile == c.ds_filters.end()) return taken;
    taken = std::move(*profile);
    c.ds_filters.erase(profile);
    return taken;
  });
  if (!removed) return;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_ERR is -1, so a failed length query counts as 0 and the buffer still has room for the
    // terminator.
    std::wstring text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    // Compares with the stored spelling and not the typed one: typing "movie" to delete "Movie"
    // still finds the row "Movie".
    if (text == removed->name) {
      ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  // The players' profile menus number their rows by list position: left as they were, the next pick
  // would apply the profile that moved into the deleted one's place.
  main_windows_t::inst()->update_ds_filter_menu();
}

// For 800 by 600, l = 352 and b = 528. The left column spans 16 to 368, the arrows 384 to 416 and
// the right list 432 to 784, so both columns are 352 wide. Both lists end at y = 544, and the
// bottom row runs from 560 to 584, leaving a margin of 16. The 300 given to the combos includes
// their drop-down part.
void config_pain_player_ds_filter_t::place(int width, int height) {
  const int l = (width - 96) / 2;
  const int b = height - 72;
  ::MoveWindow(categ_combo, 16, 16, l, 300, TRUE);
  ::MoveWindow(all_filters, 16, 56, l, b - 40, TRUE);
  ::MoveWindow(add_btn, l + 32, b / 2 - 16, 32, 24, TRUE);
  ::MoveWindow(remove_btn, l + 32, b / 2 + 24, 32, 24, TRUE);
  ::MoveWindow(filters, l + 80, 16, width - (l + 80) - 16, b, TRUE);
  ::MoveWindow(combo, 16, b + 32, width - 368, 300, TRUE);
  ::MoveWindow(load_btn, width - 336, b + 32, 96, 24, TRUE);
  ::MoveWindow(save_btn, width - 224, b + 32, 96, 24, TRUE);
  ::MoveWindow(delete_btn, width - 112, b + 32, 96, 24, TRUE);
}

LRESULT config_pain_player_ds_filter_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case category_id:
          // The combo reports opening, closing and focus changes under the same id; without this
          // test each of them would list the filters again.
          if (HIWORD(wparam) == CBN_SELCHANGE) fill_all_filters();
          break;
        case add_id:
          // A refused duplicate ends the message here, without default_message.
          if (!add_filter()) return 0;
          break;
        case remove_id: remove_filter(); break;
        case save_id: save_profile(); break;
        case load_id: load_profile(); break;
        case delete_id: delete_profile(); break;
      }
      break;
    case WM_SIZE:
      place(LOWORD(lparam), HIWORD(lparam));
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
