// The label-over-list pages' controls, their filling and placing. UI thread.
#include "settings/frame/combo_page.h"

#include "ui/device/language.h"

namespace g_t {

void combo_page_t::create_label_and_combo(const wchar_t* text) {
  label = create_control(L"STATIC", text, WS_CHILD | WS_VISIBLE, 0,
                         "label = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  combo = create_control(L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 1,
                         "combo = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  ::MoveWindow(combo, 0, 0, 100, 24, FALSE);
}

// Positions count the take-over entry as 0, so entries[0] is position 1. Without CBS_SORT each
// string goes to the end, and CB_ADDSTRING returns its position: with three entries and
// `selection` -1, the stored name lands at 4 and is chosen.
void combo_page_t::fill_combo(const std::vector<std::wstring>& entries, int selection, const std::wstring& stored) {
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language_t::inst()->get_text(L"前回終了時を受け継ぐ")));
  for (const std::wstring& entry : entries)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  if (selection == -1)
    selection = static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stored.c_str())));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

LRESULT combo_page_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The message still goes on to default_message after the commit.
    case pane_commit_message:
      commit();
      break;
    case WM_SIZE: {
      // The label on the first row, the list on the third, both 16 px in from either side.
      const int width = LOWORD(lparam);
      ::MoveWindow(label, 16, 16, width - 32, 16, TRUE);
      ::MoveWindow(combo, 16, 48, width - 32, 16, TRUE);
      break;
    }
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
