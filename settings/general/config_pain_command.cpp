// The external command page. UI thread.
#include "settings/general/config_pain_command.h"

#include <cwchar>
#include <string>

#include "ui/device/language.h"

namespace g_t {

namespace {

// An edit's whole text, however long.
std::wstring text_of(HWND edit) {
  const int length = ::GetWindowTextLengthW(edit);
  // One place more than the length, for the terminator GetWindowTextW writes. An empty edit still
  // gives a buffer of one character.
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  // The returned count leaves the terminator out, so "abc" is read through 4 places and ends with
  // size 3. It also corrects a reported length that was larger than the text.
  text.resize(static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Copies `text` into a slot field, cut to the field's capacity less the terminator.
void put(wchar_t (&field)[config_text_capacity], const std::wstring& text) {
  const size_t kept = text.size() < config_text_capacity - 1 ? text.size() : config_text_capacity - 1;
  // std::wstring::copy writes no terminator, so the next line has to add it; `kept` is at most the
  // capacity less one, which leaves room.
  text.copy(field, kept);
  field[kept] = L'\0';
}

}  // namespace

config_pain_command_t::config_pain_command_t(main_window_base_t* mw, HWND parent)
    : config_pane_t(mw, parent, L"config_pain_command_t") {
  font.set(18, 0, nullptr);
  language_t* lang = language_t::inst();
  const DWORD label = WS_CHILD | WS_VISIBLE;
  cmd_name_static = create_control(L"STATIC", lang->get_text(L"コマンド名"), label, 0,
                                   "cmd_name_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  cmd_static = create_control(L"STATIC", lang->get_text(L"コマンド"), label, 0,
                              "cmd_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  cmd_expand_static = create_control(L"STATIC", lang->get_text(L"書庫の展開"), label, 0,
                                     "cmd_expand_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  for (HWND header : {cmd_name_static, cmd_static, cmd_expand_static})
    ::SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  config_params_t* settings = pane_settings();
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  // The handle arrays have commands_count places but only the first shown_rows are filled, so save
  // and the layout stop at the same bound.
  for (int i = 0; i < shown_rows; ++i) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%d:", i + 1);
    // In a slot, index 1 is the command text and index 0 its name; save writes them back the same
    // way round.
    cmd_edit[i] = create_control(L"EDIT", settings->commands[i][1], edit, i,
                                 "cmd_edit[ i ] = ::CreateWindowEx( 0, L\"EDIT\", commands[ i ][ 1 ], ... )");
    cmd_no_static[i] = create_control(L"STATIC", number, label, i,
                                      "cmd_no_static[ i ] = ::CreateWindowEx( 0, L\"STATIC\", ... )");
    cmd_name_edit[i] = create_control(L"EDIT", settings->commands[i][0], edit, i,
                                      "cmd_name_edit[ i ] = ::CreateWindowEx( 0, L\"EDIT\", commands[ i ][ 0 ], ... )");
    cmd_expand_check[i] = create_control(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, i,
                                         "cmd_expand_check[ i ] = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
    ::SendMessageW(cmd_expand_check[i], BM_SETCHECK, settings->commands_expand[i] ? BST_CHECKED : BST_UNCHECKED, 0);
    for (HWND control : {cmd_edit[i], cmd_no_static[i], cmd_name_edit[i], cmd_expand_check[i]})
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  }
}

config_pain_command_t::~config_pain_command_t() {
  // The settings window's last commit came before; this save gives the same result.
  if (handle) {
    // Only the subclass goes here. The window and its edits must survive until save has read them.
    remove_subclass();
    // The settings window clears its panes before it writes the settings, so what is stored here
    // still reaches that write.
    save();
  }
  // The controls draw with `font`, which they do not own, so they go before the member is
  // destroyed.
  destroy_window();
}

void config_pain_command_t::save() {
  config_params_t* settings = pane_settings();
  for (int i = 0; i < shown_rows; ++i) {
    put(settings->commands[i][0], text_of(cmd_name_edit[i]));
    put(settings->commands[i][1], text_of(cmd_edit[i]));
    settings->commands_expand[i] = ::SendMessageW(cmd_expand_check[i], BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  }
}

LRESULT config_pain_command_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case pane_commit_message:
      save();
      // The message goes on to the default handling as well, as WM_SIZE does below.
      break;
    case WM_SIZE: {
      // The 260 is the 168 left of the command column plus 92 kept on the right. At a width of 560
      // the command edit is 300 wide and ends at 468, and the check box runs from 484 to 544,
      // leaving gaps of 16.
      const int w = LOWORD(lparam);
      ::MoveWindow(cmd_name_static, 52, 16, 100, 21, TRUE);
      ::MoveWindow(cmd_static, 168, 16, w - 260, 21, TRUE);
      ::MoveWindow(cmd_expand_static, w - 76, 16, 60, 21, TRUE);
      for (int i = 0; i < shown_rows; ++i) {
        // Rows are 21 high at a pitch of 37, so 16 stays free between them: the first starts at
        // 53, the tenth at 386.
        const int y = 53 + 37 * i;
        ::MoveWindow(cmd_no_static[i], 16, y, 20, 21, TRUE);
        ::MoveWindow(cmd_name_edit[i], 52, y, 100, 21, TRUE);
        ::MoveWindow(cmd_edit[i], 168, y, w - 260, 21, TRUE);
        ::MoveWindow(cmd_expand_check[i], w - 76, y, 60, 21, TRUE);
      }
      break;
    }
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
