// The key pane: its controls, the command tree, the binding list, add and delete. UI thread.
#include "settings/general/config_pain_key.h"

#include <commctrl.h>

#include <cwchar>

#include "settings/frame/config_window.h"
#include "settings/general/key_commands.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"

namespace g_t {

namespace {

// Lets the user pick a command in a tree, see its bindings and add or delete them. A tree
// selection sets chosen_command, which filters the binding list and is the target of add() and
// remove_selected(). The input to add comes from `pending`, which the subclassed capture field
// fills. Both operations edit the settings' key array directly, refill the list and then have the
// main windows update their shortcuts, so a commit has nothing left to store.
int id_of(config_pain_key_t::wnd_id_t id) { return static_cast<int>(id); }

// The command is part of the comparison, so one key may be bound to two different commands, but
// not twice to the same one.
bool same_binding(const key_t& a, const key_t& b) {
  return a.command == b.command && a.message == b.message && a.subcode == b.subcode && a.shift == b.shift &&
         a.ctrl == b.ctrl && a.alt == b.alt;
}

}  // namespace

config_pain_key_t::config_pain_key_t(main_window_base_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_key_t"), window(window) {
  const language_t* texts = language_t::inst();
  font.set(18, 0, nullptr);
  del_button = create_control(L"BUTTON", texts->get_text(L"削除"), WS_CHILD | WS_VISIBLE, id_of(wnd_id_t::del_button),
                              "del_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  add_button = create_control(L"BUTTON", texts->get_text(L"追加"), WS_CHILD | WS_VISIBLE, id_of(wnd_id_t::add_button),
                              "add_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  // Bindings keep their stored order: no sorting.
  now_list = create_control(L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | (LBS_STANDARD & ~LBS_SORT),
                            id_of(wnd_id_t::now_list), "now_list = ::CreateWindowEx( 0, L\"LISTBOX\", ... )");
  window_class_t edit_class;
  // Without CS_DBLCLKS the window would get no double-click messages, and the capture field could
  // not record a double click.
  edit_class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  edit_class.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  edit_class.listed = false;
  toolkit_window_t::register_class(L"config_pain_key_t_edit", edit_class);
  add_edit = create_control(L"config_pain_key_t_edit", L"", WS_CHILD | WS_VISIBLE, id_of(wnd_id_t::add_edit),
                            "add_edit = ::CreateWindowEx( 0, L\"config_pain_key_t_edit\", ... )");
  tree = create_control(WC_TREEVIEWW, L"",
                        WS_CHILD | WS_BORDER | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                            TVS_SHOWSELALWAYS,
                        id_of(wnd_id_t::tree), "tree = ::CreateWindowEx( 0, WC_TREEVIEW, ... )");
  for (HWND control : {del_button, add_button, now_list, add_edit, tree})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  build_tree();
  ::SetWindowSubclass(add_edit, edit_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// The subclass goes first: edit_proc holds a plain pointer to this pane and must not be called
// through it while the window and the pane are being torn down.
config_pain_key_t::~config_pain_key_t() {
  ::RemoveWindowSubclass(add_edit, edit_proc, 1);
  destroy_window();
}

void config_pain_key_t::build_tree() {
  const language_t* texts = language_t::inst();
  HTREEITEM groups[6];
  // The group number of each command indexes this array, so it must lie between 0 and 5.
  for (int g = 0; g < 6; ++g) groups[g] = append_tree_item(tree, TVI_ROOT, texts->get_text(key_command_groups[g]));
  // item_map ties each command's tree item to its id. Group items are left out, which is how the
  // selection handler tells them from commands.
  for (const key_command_t& command : key_commands(texts, pane_settings()))
    item_map.emplace_back(append_tree_item(tree, groups[command.group], command.label.c_str()), command.id);
}

void config_pain_key_t::layout(int w, int h) {
  const int m = margin, row = row_height;
  ::MoveWindow(tree, m, m, w / 2 - m, h - 2 * m, TRUE);
  const int x = w / 2 + m, width = w - m - x;
  // Five margins and three rows are taken off the height, and the list gets the rest. For h = 400
  // that is 400 - 80 - 72 = 248: the list starts at 16, the delete button at 280, the capture
  // field at 320 and the add button at 360, which ends at 384 and leaves the bottom margin.
  const int list_height = h - 5 * m - 3 * row;
  int y = m;
  ::MoveWindow(now_list, x, y, width, list_height, TRUE);
  y += list_height + m;
  ::MoveWindow(del_button, x, y, width, row, TRUE);
  y += row + m;
  ::MoveWindow(add_edit, x, y, width, row, TRUE);
  y += row + m;
  ::MoveWindow(add_button, x, y, width, row, TRUE);
}

void config_pain_key_t::update_now_list() {
  ::SendMessageW(now_list, LB_RESETCONTENT, 0, 0);
  const config_params_t* settings = pane_settings();
  wchar_t text[key_text_capacity];
  for (int i = 0; i < settings->keys_size; ++i) {
    if (settings->keys[i].command != chosen_command) continue;
    settings->keys[i].to_str(text);
    // A binding without a text is not shown, so a list index is not an index into the stored keys,
    // nor even into those of the chosen command.
    if (text[0]) ::SendMessageW(now_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Refuses when no command is chosen, when nothing has been captured, when the command already has
// this binding or when the array is full. `pending` is copied, so the same input can be added to
// another command afterwards.
bool config_pain_key_t::add() {
  wchar_t text[key_text_capacity];
  pending.to_str(text);
  if (chosen_command == no_command || !text[0]) return false;
  key_t binding = pending;
  binding.command = chosen_command;
  config_params_t* settings = pane_settings();
  for (int i = 0; i < settings->keys_size; ++i)
    if (same_binding(settings->keys[i], binding)) return false;
  // One slot always stays free.
  if (settings->keys_size + 1 >= keys_capacity) return false;
  // The check above keeps keys_size at keys_capacity - 1 or less. With a capacity of 10, a ninth
  // binding is accepted and a tenth refused.
  settings->keys[settings->keys_size++] = binding;
  update_now_list();
  main_windows_t::inst()->update_shortcut();
  return true;
}

// Finds the binding by its text, because the list's index cannot be used on the array.
bool config_pain_key_t::remove_selected() {
  LRESULT index = ::SendMessageW(now_list, LB_GETCURSEL, 0, 0);
  if (index < 0) return false;
  wchar_t selected[key_text_capacity] = {};
  // The reported length leaves out the terminator, so a text of exactly key_text_capacity
  // characters would already overrun the buffer.
  if (::SendMessageW(now_list, LB_GETTEXTLEN, index, 0) >= key_text_capacity) return false;
  ::SendMessageW(now_list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(selected));
  if (!selected[0]) return false;
  config_params_t* settings = pane_settings();
  wchar_t text[key_text_capacity];
  for (int i = 0; i < settings->keys_size; ++i) {
    if (settings->keys[i].command != chosen_command) continue;
    settings->keys[i].to_str(text);
    if (wcscmp(text, selected) != 0) continue;
    // Closes the gap and keeps the order: removing index 1 from A, B, C, D gives A, C, D, and the
    // fourth slot is reset to an empty key.
    for (int k = i; k + 1 < settings->keys_size; ++k) settings->keys[k] = settings->keys[k + 1];
    settings->keys[--settings->keys_size] = key_t{};
    update_now_list();
    main_windows_t::inst()->update_shortcut();
    return true;
  }
  return false;
}

LRESULT config_pain_key_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (header->code != TVN_SELCHANGEDW) break;
      HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(lparam)->itemNew.hItem;
      // Reset before the search, so that selecting a group, or having no selection, empties the
      // binding list and makes add() refuse.
      chosen_command = no_command;
      for (const auto& [handle_of_item, command] : item_map) {
        if (handle_of_item != item) continue;
        chosen_command = command;
        break;
      }
      update_now_list();
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == id_of(wnd_id_t::del_button)) {
        remove_selected();
        return 0;
      }
      if (LOWORD(wparam) == id_of(wnd_id_t::add_button)) {
        add();
        return 0;
      }
      break;
    case pane_commit_message:
      return 0;  // every add and delete is stored at once
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
