// The playlist node's properties dialog: its controls and its modal run. UI thread.
#include "panes/playlist/playlist_prop_window.h"

#include "core/async/message_loop.h"
#include "core/base/trace.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/device/language.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Shows one playlist node in a modal dialog that lives inside its constructor: it builds the
// controls, disables the parent and runs a nested message loop. Closing the window, OK and Cancel
// all just post the quit message that ends that loop. The windows themselves stay until the
// destructor, which also gives back the node reference.
constexpr int ok_id = 1, cancel_id = 2, check_id = 3;

const wchar_t* text_of(const wchar_t* key) { return language_t::inst()->get_text(key); }

}  // namespace

playlist_prop_window_t::playlist_prop_window_t(HWND parent, pl_item_t* item) : pl_item(item) {
  TRACE_ENTER();
  // The nested loop lets other UI code run, which could drop the node; the destructor releases
  // this reference.
  pl_item->ref_count.fetch_add(1);
  font.set(18);
  window_class_t options;
  // A window class takes a system colour as its index plus one, since 0 would mean no brush.
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  register_class(L"playlist_prop_window_t", options);
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, ex_style = WS_EX_TOOLWINDOW;
  // Margin, row height, label column and width. Four rows and five margins make the client height:
  // 4 * 22 + 5 * 4 = 108, with the rows at y = 4, 30, 56 and 82.
  const int m = 4, h = 22, c = 100, w = 400;
  RECT rc = {0, 0, w, 108};
  ::AdjustWindowRectEx(&rc, style, FALSE, ex_style);
  TRACE_AS(handle.reset(::CreateWindowExW(ex_style, L"playlist_prop_window_t",
                                          text_of(L"プレイリストアイテムのプロパティ"), style, CW_USEDEFAULT,
                                          CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( CreateWindowEx( playlist_prop_window_t ) )");
  const bool assigned = pl_item->is_path_assign != 0;
  // For a child window the menu argument is the control's id, which comes back in the low word of
  // WM_COMMAND. The labels and edits pass 0, so their notifications do not match OK or Cancel.
  auto control = [&](const wchar_t* cls, DWORD extra, const wchar_t* text, int x, int y, int cx, int id) {
    HWND child = nullptr;
    TRACE_AS((child = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | extra, x, y, cx, h, handle.get(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                        ::GetModuleHandleW(nullptr), nullptr)) != nullptr,
             "CreateWindowEx( control )");
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    return child;
  };
  const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
  inner_path_static = control(L"STATIC", 0, text_of(L"内部パス:"), m, m, c - 3 * m, 0);
  inner_path_edit = control(L"EDIT", edit, pl_item->get_fullpath().c_str(), c + m, m, w - c - 3 * m, 0);
  // The binding is shown as it is; the disabled box keeps its check mark visible.
  is_path_assign_check = control(L"BUTTON", BS_AUTOCHECKBOX | WS_DISABLED, text_of(L"パスアサイン"), m, h + 2 * m,
                                 c - 3 * m, check_id);
  assign_path_static = control(L"STATIC", 0, text_of(L"アサインパス:"), m, 2 * h + 3 * m, c - 3 * m, 0);
  assign_path_edit =
      control(L"EDIT", edit, pl_item->path.path.c_str(), c + m, 2 * h + 3 * m, w - c - 3 * m, 0);
  ok_button = control(L"BUTTON", BS_PUSHBUTTON, L"OK", w - 2 * m - 200, 3 * h + 4 * m, 100, ok_id);
  cancel_button = control(L"BUTTON", BS_PUSHBUTTON, L"Cancel", w - m - 100, 3 * h + 4 * m, 100, cancel_id);
  ::SendMessageW(is_path_assign_check, BM_SETCHECK, assigned ? BST_CHECKED : BST_UNCHECKED, 0);
  ::EnableWindow(assign_path_edit, assigned);
  subclass(false);
  ::ShowWindow(handle.get(), SW_SHOW);
  if (parent) ::EnableWindow(parent, FALSE);
  message_loop();
  // Enabled while the dialog still exists; if the dialog were destroyed first, Windows would
  // activate some other window instead of the disabled parent.
  if (parent) ::EnableWindow(parent, TRUE);
}

playlist_prop_window_t::~playlist_prop_window_t() {
  // The controls go in the body, before the font member they use is destroyed.
  for (HWND child : {inner_path_static, inner_path_edit, is_path_assign_check, assign_path_static, assign_path_edit,
                     ok_button, cancel_button})
    if (child) ::DestroyWindow(child);
  destroy();
  pl_item->release();
}

LRESULT playlist_prop_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      ::PostQuitMessage(0);
      // Returning here keeps the default handling from destroying the window, which is left to the
      // destructor.
      return 0;
    case WM_COMMAND:
      // Both buttons do the same, as there is nothing to store.
      if (LOWORD(wparam) == ok_id || LOWORD(wparam) == cancel_id) ::PostQuitMessage(0);
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
