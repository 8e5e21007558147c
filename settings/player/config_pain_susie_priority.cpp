// The plug-in order page: the merged list, moving entries, the plug-in's own options and the commit.
// UI thread (the options request writes to a fresh plug-in host's pipe from it).
#include "settings/player/config_pain_susie_priority.h"

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/clients/sandbox.h"
#include "core/settings/output_names.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Lets the user order the image plug-ins. The constructor merges the stored order with the
// built-in entries and the files found in the plugins folder, using this record to note which
// names still exist, and fills the list box with the result. From then on the list box holds the
// working order: the buttons move its rows, and the commit message writes the rows back to the
// settings as the new susie_priority.
struct entry_t {
  std::wstring name;
  // Stored names start as false and turn true when a built-in or a file matches; those still false
  // at the end are left out.
  bool present;
};

// A match keeps its place and its stored spelling; an unknown name goes to the end, so new
// plug-ins rank behind those already ordered.
void mark_or_append(std::vector<entry_t>& entries, const std::wstring& name) {
  for (entry_t& e : entries)
    if (same_name(e.name, name)) {
      e.present = true;
      return;
    }
  entries.push_back({name, true});
}

std::wstring list_text(HWND list, int index) {
  const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
  return text;
}

}  // namespace

// With stored {b.spi, gone.spi, built-in ZIP} and the files a.spi and b.spi, the result is b.spi,
// built-in ZIP, built-in WIC, a.spi: gone.spi is dropped, and the two names not stored follow in
// the order they were met.
std::vector<std::wstring> config_pain_susie_priority_t::listed_names(const std::vector<std::wstring>& stored,
                                                                     const std::wstring& plugin_dir) {
  std::vector<entry_t> entries;
  for (const std::wstring& name : stored) entries.push_back({name, false});
  mark_or_append(entries, L"built-in WIC");
  mark_or_append(entries, L"built-in ZIP");
  WIN32_FIND_DATAW found;
  // The pattern is joined on directly, so plugin_dir must end with a backslash. If the folder is
  // missing or holds no match, the search handle is invalid and just the built-ins remain.
  HANDLE search = ::FindFirstFileW((plugin_dir + L"*.spi").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) mark_or_append(entries, found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  std::vector<std::wstring> names;
  for (const entry_t& e : entries)
    if (e.present) names.push_back(e.name);
  return names;
}

config_pain_susie_priority_t::config_pain_susie_priority_t(main_window_base_t* mw, HWND parent)
    : config_pane_t(mw, parent, L"config_pain_susie_priority_t") {
  TRACE_ENTER();
  const language_t* texts = language_t::inst();
  // No LBS_SORT, since the row order is the very thing being edited.
  su_list = create_control(L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0,
                           "su_list = ::CreateWindowEx( 0, L\"LISTBOX\", ... )");
  up_btn = create_control(L"BUTTON", texts->get_text(L"上へ"), WS_CHILD | WS_VISIBLE, 1,
                          "up_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  down_btn = create_control(L"BUTTON", texts->get_text(L"下へ"), WS_CHILD | WS_VISIBLE, 2,
                            "down_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  opt_btn = create_control(L"BUTTON", texts->get_text(L"オプション"), WS_CHILD | WS_VISIBLE, 3,
                           "opt_btn = ::CreateWindowEx( 0, L\"BUTTON\", ... )");
  for (HWND control : {su_list, up_btn, down_btn, opt_btn})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);

  // The order is copied under the lock, and the folder is searched after its release.
  const std::vector<std::wstring> stored =
      pane_settings()->with_lock([](const config_params_t& c) { return c.susie_priority; });
  for (const std::wstring& name : listed_names(stored, get_module_dir() + L"plugins\\"))
    ::SendMessageW(su_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void config_pain_susie_priority_t::move_selected(int step) {
  const int at = static_cast<int>(::SendMessageW(su_list, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(::SendMessageW(su_list, LB_GETCOUNT, 0, 0));
  // LB_GETCURSEL gives -1 without a selection. With 3 rows, moving row 2 down gives 3 >= 3 and
  // does nothing.
  if (at < 0 || at + step < 0 || at + step >= count) return;
  // The text must be read before the row is deleted. Inserting at `at + step` then works both
  // ways: moving A down in {A, B, C} leaves {B, C}, and inserting at 1 gives {B, A, C}. The
  // selection follows the entry, so repeated clicks keep moving it.
  const std::wstring text = list_text(su_list, at);
  ::SendMessageW(su_list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  ::SendMessageW(su_list, LB_INSERTSTRING, static_cast<WPARAM>(at + step), reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(su_list, LB_SETCURSEL, static_cast<WPARAM>(at + step), 0);
}

void config_pain_susie_priority_t::open_options() {
  const int at = static_cast<int>(::SendMessageW(su_list, LB_GETCURSEL, 0, 0));
  if (at < 0) return;
  // The request is sent without waiting for the dialog; a failure is not reported.
  sandbox_t::inst()->configuration_dlg(handle.get(), list_text(su_list, at).c_str());
}

void config_pain_susie_priority_t::commit() {
  std::vector<std::wstring> order;
  const int count = static_cast<int>(::SendMessageW(su_list, LB_GETCOUNT, 0, 0));
  // The rows are read before locking, so no window message is sent while the lock is held. The
  // stored order is replaced as a whole, so names that listed_names dropped leave it too.
  for (int i = 0; i < count; ++i) order.push_back(list_text(su_list, i));
  // The plug-in host client reads the order when it starts a host, on its own threads.
  pane_settings()->with_lock([&](config_params_t& c) { c.susie_priority = std::move(order); });
}

void config_pain_susie_priority_t::place(int width, int height) {
  // Three buttons with gaps and margins of 16: a width of 640 gives b = 192, with buttons at 16,
  // 224 and 432, the last ending at 624.
  const int b = (width - 64) / 3;
  ::MoveWindow(su_list, 16, 16, width - 32, height - 72, TRUE);
  ::MoveWindow(up_btn, 16, height - 40, b, 24, TRUE);
  ::MoveWindow(down_btn, b + 32, height - 40, b, 24, TRUE);
  ::MoveWindow(opt_btn, 2 * b + 48, height - 40, b, 24, TRUE);
}

LRESULT config_pain_susie_priority_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // The numbers are the control ids given in the constructor; the list box has id 0 and
      // matches no case.
      switch (LOWORD(wparam)) {
        case 1: move_selected(-1); break;
        case 2: move_selected(+1); break;
        case 3: open_options(); break;
      }
      break;
    case pane_commit_message:
      commit();
      break;
    case WM_SIZE:
      place(LOWORD(lparam), HIWORD(lparam));
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
