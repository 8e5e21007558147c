// The channel-divider profile page: its list, its five commands and the refresh of the players' outputs.
// UI thread.
#include "settings/profiles/config_pain_ch_div_profile.h"

#include <memory>

#include "core/base/trace.h"
#include "core/settings/chd_file.h"
#include "core/settings/output_names.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/frame/config_window.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Keeps a list box and the settings' profile list in step, entry i for profile i, while its
// buttons change both. A click reaches on_message, which runs one command; the command takes its
// index from selected_profile, asks for a name through ask_name where it needs one, and ends in
// refresh unless it returns early. Changes to the shared list run under the settings' with_lock,
// while reads on this thread go without it. Editors started by edit() are kept in `editors` until
// they close or the destructor closes them.
std::vector<std::unique_ptr<ch_div_params_t>>& profiles() { return pane_profiles(*pane_settings()); }

void insert_name(HWND list_box, int index, const std::wstring& name) {
  ::SendMessageW(list_box, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(name.c_str()));
}

}  // namespace

bool is_profile_name_taken(const std::wstring& name) {
  for (const auto& p : profiles())
    if (same_name(p->name, name)) return true;
  return false;
}

config_pain_ch_div_profile_t::config_pain_ch_div_profile_t(main_window_base_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_ch_div_profile_t"), window_(window) {
  TRACE_ENTER();
  font.set(18, 0, nullptr);
  // LBS_STANDARD sorts: every entry is placed by index, so that entry i stays profile i.
  list_box = create_control(L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_STANDARD, id_t::list_box,
                            "list_box = ::CreateWindowEx( 0, L\"LISTBOX\", ..., LBS_STANDARD, ... )");
  // Here i equals the number of entries already inserted, so each insertion lands at the end.
  for (size_t i = 0; i < profiles().size(); ++i) insert_name(list_box, static_cast<int>(i), profiles()[i]->name);
  const language_t* texts = language_t::inst();
  const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  add_button = create_control(L"BUTTON", texts->get_text(L"追加"), button, id_t::add_button,
                              "add_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  delete_button = create_control(L"BUTTON", texts->get_text(L"削除"), button, id_t::delete_button,
                                 "delete_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  name_button = create_control(L"BUTTON", texts->get_text(L"名前を変更"), button, id_t::name_button,
                               "name_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  edit_button = create_control(L"BUTTON", texts->get_text(L"編集"), button, id_t::edit_button,
                               "edit_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  copy_button = create_control(L"BUTTON", texts->get_text(L"コピー"), button, id_t::copy_button,
                               "copy_button = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  for (HWND control : {list_box, add_button, delete_button, name_button, edit_button, copy_button})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
}

config_pain_ch_div_profile_t::~config_pain_ch_div_profile_t() {
  // An editor leaves `editors` as it goes: take the list first.
  std::vector<ch_div_config_t*> open = std::move(editors);
  // A moved-from vector has no promised content; clearing it makes sure that an editor taking
  // itself off the list finds it empty.
  editors.clear();
  // An editor inside one of its handlers (its failed save's box is up) goes once that handler returns;
  // this page is gone by then.
  for (ch_div_config_t* editor : open) {
    // The flag is set before close(), because the editor may no longer exist once close() returns.
    editor->pane_gone = true;
    editor->close();
  }
  // Done here and not left to the base class: while this destructor body runs, on_message still
  // resolves to this class and `font` is still alive.
  destroy_window();
}

config_pain_ch_div_profile_t* config_pain_ch_div_profile_t::current() {
  config_window_t* window = config_window_t::current();
  // A window whose pane count differs from page_count yields null, so page_pane is not used to
  // index an incomplete list. The cast below also gives null if the pane there is of another type.
  if (!window || window->panes.size() != config_window_t::page_count) return nullptr;
  return dynamic_cast<config_pain_ch_div_profile_t*>(window->panes[window->page_pane[config_window_t::profile_page]].get());
}

// Margins and gaps are 16 pixels. With w = 400 and h = 300 the list box is 252 by 268 and ends at
// x = 268; the buttons start at 284 and end at 384. Their tops are at 16, 56, 96, 136 and 176,
// whatever the height.
void config_pain_ch_div_profile_t::layout(int w, int h) {
  ::MoveWindow(list_box, 16, 16, w - 148, h - 32, TRUE);
  // From the top: add, delete, rename, copy, edit.
  int y = 16;
  for (HWND b : {add_button, delete_button, name_button, copy_button, edit_button}) {
    ::MoveWindow(b, w - 116, y, 100, 24, TRUE);
    y += 40;
  }
}

LRESULT config_pain_ch_div_profile_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_COMMAND:
      // LBS_STANDARD includes LBS_NOTIFY, so the list box sends WM_COMMAND as well; its
      // notifications go to the default processing.
      if (reinterpret_cast<HWND>(lparam) == list_box) break;
      switch (LOWORD(wparam)) {
        case id_t::add_button: add(); return 0;
        case id_t::delete_button: remove(); return 0;
        case id_t::name_button: rename(); return 0;
        case id_t::copy_button: copy(); return 0;
        case id_t::edit_button: edit(); return 0;
      }
      break;
  }
  return default_message(message, wparam, lparam);
}

int config_pain_ch_div_profile_t::selected_profile() const {
  // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected. The upper bound guards the
  // callers, which index the profile list with the result unchecked.
  const int index = static_cast<int>(::SendMessageW(list_box, LB_GETCURSEL, 0, 0));
  return index >= 0 && index < static_cast<int>(profiles().size()) ? index : -1;
}

void config_pain_ch_div_profile_t::refresh() { main_windows_t::inst()->init_audio_outputs(); }

bool config_pain_ch_div_profile_t::ask_name(const wchar_t* title_key, const std::wstring& initial,
                                            std::wstring* name) {
  HWND settings = window_->hwnd(), owner = mw ? mw->get_handle() : nullptr;
  ::EnableWindow(settings, FALSE);
  // The page may have been built without a main window; then only the settings window is disabled.
  if (owner) ::EnableWindow(owner, FALSE);
  auto editor = std::make_unique<text_editor_t>(handle.get(), language_t::inst()->get_text(title_key), initial.c_str());
  // Enabled again before the editor goes, so that activation returns to the settings window.
  if (owner) ::EnableWindow(owner, TRUE);
  ::EnableWindow(settings, TRUE);
  // OK with an empty field counts as no answer. The name is written in either case, so callers
  // must go by the return value.
  const bool given = !editor->cancelled && !editor->text.empty();
  *name = editor->text;
  editor.reset();
  return given;
}

void config_pain_ch_div_profile_t::append(std::unique_ptr<ch_div_params_t> profile) {
  // Copied first, because the lambda moves the profile into the list and leaves `profile` null.
  const std::wstring name = profile->name;
  pane_settings()->with_lock([&](config_params_t& config) { pane_profiles(config).push_back(std::move(profile)); });
  // The count before the insertion is the index of the new last entry: with 3 entries the name
  // goes to 3, where push_back has just put the profile.
  insert_name(list_box, static_cast<int>(::SendMessageW(list_box, LB_GETCOUNT, 0, 0)), name);
}

void config_pain_ch_div_profile_t::add() {
  TRACE_ENTER();
  std::wstring name;
  if (ask_name(L"新規の名前を入力してください", L"", &name)) {
    // A taken name ends the command without a message and without a refresh.
    if (is_profile_name_taken(name)) return;
    auto profile = std::make_unique<ch_div_params_t>();
    profile->name = name;
    // Only a saved profile enters the list; after a failed save both lists stay as they were.
    if (profile->save()) append(std::move(profile));
  }
  refresh();
}

void config_pain_ch_div_profile_t::remove() {
  TRACE_ENTER();
  const int index = selected_profile();
  if (index >= 0) {
    // The file goes first; only a file that is already gone lets the profile go without it, so that a
    // profile never leaves the list while its file would bring it back at the next start.
    const std::wstring& name = profiles()[index]->name;
    // No path is built from a name that fails this check; such a profile leaves the list without
    // any file being deleted.
    if (is_valid_profile_name(name)) {
      const std::wstring path = ch_div_dir() + name + L".chd";
      if (!::DeleteFileW(path.c_str())) {
        // Read at once, since a later API call may overwrite the thread's last error.
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
          refresh();
          return;
        }
      }
    }
    // `name` refers into the profile destroyed here and must not be used after this line.
    pane_settings()->with_lock([&](config_params_t& config) { pane_profiles(config).erase(pane_profiles(config).begin() + index); });
    ::SendMessageW(list_box, LB_DELETESTRING, index, 0);
  }
  refresh();
}

void config_pain_ch_div_profile_t::rename() {
  TRACE_ENTER();
  const int index = selected_profile();
  std::wstring name;
  if (index >= 0 && ask_name(L"新しい名前を入力してください", profiles()[index]->name, &name)) {
    // Its own name in another case counts as taken too.
    if (is_profile_name_taken(name)) return;
    ch_div_params_t* profile = profiles()[index].get();
    // A copy, because the outputs are looked up by the old name after the profile has taken the
    // new one.
    const std::wstring old_name = profile->name;
    const bool renamed = pane_settings()->with_lock([&](config_params_t&) { return profile->rename(name.c_str()); });
    if (renamed) {
      main_windows_t::inst()->rename_audio_output(old_name, name);
      ::SendMessageW(list_box, LB_DELETESTRING, index, 0);
      // A list box has no message that changes an entry's text, so the entry is deleted and
      // inserted again at the same index.
      insert_name(list_box, index, name);
    }
  }
  refresh();
}

void config_pain_ch_div_profile_t::copy() {
  TRACE_ENTER();
  const int index = selected_profile();
  std::wstring name;
  if (index >= 0 && ask_name(L"名前を入力してください", L"", &name)) {
    if (is_profile_name_taken(name)) return;
    auto profile = std::make_unique<ch_div_params_t>();
    *profile = *profiles()[index];
    // The assignment above copied the source's name too; the new one must be in place before
    // save().
    profile->name = name;
    if (profile->save()) append(std::move(profile));
  }
  refresh();
}

void config_pain_ch_div_profile_t::edit() {
  TRACE_ENTER();
  const int index = selected_profile();
  if (index >= 0) {
    ch_div_params_t* profile = profiles()[index].get();
    for (ch_div_config_t* editor : editors) {
      // One editor per profile: a second click brings the open one to the front instead of
      // creating another.
      if (!same_name(editor->params.name, profile->name)) continue;
      ::SetWindowPos(editor->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      return;
    }
    // The list takes ownership of the raw pointer.
    editors.push_back(new ch_div_config_t(mw, profile));
  }
  refresh();
}

}  // namespace g_t
