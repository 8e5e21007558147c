// The managers' pane: building, layout, reload, filter, selection and delete. UI thread.
#include "settings/stores/config_pain_mgr.h"

#include <commctrl.h>

#include "core/base/cs.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Shows the entries of a store in a multiple-selection list and lets the user reload, filter,
// select and delete them. Line i of the list box stands for entries[i], and each method that
// changes one brings the other into line. on_reload fills `entries` through load(); on_exist and
// on_search only narrow what is loaded, leave the store alone and select what remains, so that
// on_delete can act on it. Entries filtered out come back with the next reload.
enum control_id_t : int { list_id = 0, reload_id = 1, exist_id = 2, delete_id = 3, search_id = 4, all_select_id = 5,
                          all_unselect_id = 6, edit_id = 0 };

// Only A to Z are folded, by adding 32 ('A' 65 becomes 'a' 97); other letters, accented ones
// included, must match exactly.
wchar_t fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Whether `text` contains `part`, the letters A to Z taken without regard to case.
bool contains_folded(const std::wstring& text, const std::wstring& part) {
  if (part.size() > text.size()) return false;
  // With 5 characters in `text` and 3 in `part`, the starts tried are 0, 1 and 2. An empty `part`
  // matches at once, so on_search turns that case away itself.
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < part.size() && fold(text[at + i]) == fold(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

}  // namespace

config_pain_mgr_t::config_pain_mgr_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name, bool measure)
    : config_pane_t(mw, parent, class_name), class_name(class_name), measure(measure) {
  font.set(18, 0, nullptr);
  language_t* lang = language_t::inst();
  // Created without LBS_SORT: lines must stay in the order they were added, or their indexes would
  // no longer fit `entries`.
  th_list = create_control(L"LISTBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_MULTIPLESEL |
                               LBS_EXTENDEDSEL,
                           list_id, "th_list = ::CreateWindowEx( 0, L\"LISTBOX\", ... )");
  const DWORD button = WS_CHILD | WS_VISIBLE;
  reload_btn = create_control(L"BUTTON", lang->get_text(L"取得"), button, reload_id,
                              "reload_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  exist_btn = create_control(L"BUTTON", lang->get_text(L"リンク切れを抽出"), button, exist_id,
                             "exist_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  delete_btn = create_control(L"BUTTON", lang->get_text(L"削除"), button, delete_id,
                              "delete_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  all_select_btn = create_control(L"BUTTON", lang->get_text(L"全選択"), button, all_select_id,
                                  "all_select_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  all_unselect_btn = create_control(L"BUTTON", lang->get_text(L"全解除"), button, all_unselect_id,
                                    "all_unselect_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  search_btn = create_control(L"BUTTON", lang->get_text(L"絞り込み検索"), button, search_id,
                              "search_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  search_edit = create_control(L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, edit_id,
                               "search_edit = ::CreateWindowEx( 0, L\"EDIT\", ... )");
  for (HWND control :
       {th_list, reload_btn, exist_btn, delete_btn, all_select_btn, all_unselect_btn, search_btn, search_edit})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ::SendMessageW(search_edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(lang->get_text(L"< 検索 >")));
}

// The window goes while on_message still resolves to this class and the font still exists.
config_pain_mgr_t::~config_pain_mgr_t() { destroy_window(); }

LRESULT config_pain_mgr_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // The list and the search field share id 0, which matches no case, so their notifications
      // pass straight on to the default processing.
      switch (LOWORD(wparam)) {
        case reload_id:
          on_reload();
          break;
        case exist_id:
          on_exist();
          break;
        case delete_id:
          on_delete();
          break;
        case search_id:
          on_search();
          break;
        case all_select_id:
          select_all(true);
          break;
        case all_unselect_id:
          select_all(false);
          break;
      }
      break;
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      break;
  }
  return default_message(message, wparam, lparam);
}

void config_pain_mgr_t::layout(int w, int h) {
  ::MoveWindow(th_list, 16, 16, w - 32, h - 112, TRUE);
  ::MoveWindow(search_edit, 16, h - 80, w - 128, 24, TRUE);
  ::MoveWindow(search_btn, w - 96, h - 80, 80, 24, TRUE);
  // Six gaps of 16 make up the 96. With w = 500, b is 404 / 5 = 80 and the buttons start at 16,
  // 112, 208, 304 and 400; the last one takes the rounding remainder and is 84 wide.
  const int b = (w - 96) / 5;
  ::MoveWindow(reload_btn, 16, h - 40, b, 24, TRUE);
  ::MoveWindow(exist_btn, b + 32, h - 40, b, 24, TRUE);
  ::MoveWindow(all_select_btn, 2 * b + 48, h - 40, b, 24, TRUE);
  ::MoveWindow(all_unselect_btn, 3 * b + 64, h - 40, b, 24, TRUE);
  ::MoveWindow(delete_btn, 4 * b + 80, h - 40, w - (4 * b + 80) - 16, 24, TRUE);
}

void config_pain_mgr_t::fill_list(bool select) {
  ::SendMessageW(th_list, LB_RESETCONTENT, 0, 0);
  for (const auto& entry : entries)
    ::SendMessageW(th_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->text.c_str()));
  // After a filter all remaining lines are selected, ready for the delete button.
  if (select) select_all(true);
}

void config_pain_mgr_t::on_reload() {
  // Emptied first, so that load() starts from an empty vector and no old line stays visible
  // meanwhile.
  entries.clear();
  ::SendMessageW(th_list, LB_RESETCONTENT, 0, 0);
  load(entries);
  fill_list(false);
  if (!measure) return;
  // A list box does not work out its own horizontal scroll range; the widest line plus 10 pixels
  // is set below, so 300 gives 310.
  int widest = 0;
  HDC dc = ::GetDC(handle.get());
  // A fresh DC holds the system font; without the pane's font the widths would not fit the drawn
  // lines. The old font goes back before the DC is released.
  HGDIOBJ old = ::SelectObject(dc, font.get());
  for (const auto& entry : entries) {
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, entry->text.c_str(), static_cast<int>(entry->text.size()), &size);
    if (size.cx > widest) widest = size.cx;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(handle.get(), dc);
  ::SendMessageW(th_list, LB_SETHORIZONTALEXTENT, widest + 10, 0);
}

void config_pain_mgr_t::on_exist() {
  // Constructed before the loop reads the entries' states, and alive until the method returns.
  exist_work_t work(this);
  std::vector<std::unique_ptr<entry_t>> kept;
  for (auto& entry : entries)
    if (entry->state.load() == missing) kept.push_back(std::move(entry));
  // `kept` now holds the former vector, with nulls where entries were moved out; the entries
  // dropped by the filter are freed with it on return.
  entries.swap(kept);
  fill_list(true);
}

void config_pain_mgr_t::on_search() {
  const int length = ::GetWindowTextLengthW(search_edit);
  // An empty search field leaves the list and its selection as they are.
  if (length <= 0) return;
  std::wstring part(static_cast<size_t>(length) + 1, L'\0');
  part.resize(static_cast<size_t>(::GetWindowTextW(search_edit, part.data(), length + 1)));
  if (part.empty()) return;
  std::vector<std::unique_ptr<entry_t>> kept;
  // Works on the current entries, so a second search narrows the result of the first.
  for (auto& entry : entries)
    if (!entry->text.empty() && contains_folded(entry->text, part)) kept.push_back(std::move(entry));
  entries.swap(kept);
  fill_list(true);
}

// The index -1 applies LB_SETSEL to every line at once.
void config_pain_mgr_t::select_all(bool selected) {
  ::SendMessageW(th_list, LB_SETSEL, selected ? TRUE : FALSE, -1);
}

// Exact comparison, case included; of several equal lines the first is found, and -1 means none.
int config_pain_mgr_t::find_line(const std::wstring& text) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]->text == text) return static_cast<int>(i);
  return -1;
}

void config_pain_mgr_t::on_delete() {
  {
    // Held over the whole loop and end_delete_locked(), so that the deletions form one step for
    // other users of this lock.
    lock_t lock(store_lock());
    for (size_t i = 0; i < entries.size();) {
      // Positive means selected; 0 and the error value -1 both leave the entry alone.
      if (::SendMessageW(th_list, LB_GETSEL, i, 0) <= 0) {
        ++i;
        continue;
      }
      // Must come before the erase, which frees the entry.
      remove_from_store(*entries[i]);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      ::SendMessageW(th_list, LB_DELETESTRING, i, 0);
    }
    // Runs once per command, even when nothing was selected.
    end_delete_locked();
  }
  // Called after the block above has released the lock.
  after_delete();
}

}  // namespace g_t
