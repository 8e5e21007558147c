// The settings windows' shared frame: building, page switch, layout, the ways out. UI thread.
#include "settings/frame/config_frame.h"

#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "ui/device/dpi.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

constexpr int ok_id = 1;

}  // namespace

// Until the pages are built, every tree item is null and every page points at pane 0.
config_frame_t::config_frame_t(int page_count) : page_items(page_count), page_pane(page_count) {}

config_frame_t::~config_frame_t() = default;

void config_frame_t::create_frame(HWND owner) {
  window_class_t options;
  options.proc = dpi_t::top_level_def_window_proc;
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(L"config_window_t", options);
  // An owned window gets no taskbar button by default; WS_EX_APPWINDOW gives it one. The 16 x 16
  // size is provisional until show_frame sets the real one.
  TRACE_AS(handle.reset(::CreateWindowExW(owner ? WS_EX_APPWINDOW : 0, L"config_window_t", L"config",
                                          WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, owner, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( 0, L\"config_window_t\", L\"config\", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, "
           "nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  font.set(18, 0, nullptr);
  tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"",
                           WS_CHILD | WS_BORDER | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                               TVS_SHOWSELALWAYS,
                           0, 0, 16, 16, handle.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(tree, "tree = ::CreateWindowEx( 0, WC_TREEVIEW, ... )");
  ::SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

// Expects create_frame to have run and the panes to exist, since layout places the tree and all
// the panes. The subclass goes on after the OK button is made and laid out, so the WM_SIZE from
// SetWindowPos cannot reach layout while the button is missing.
void config_frame_t::show_frame(POINT at) {
  ::SetWindowPos(handle.get(), nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ok_button = ::CreateWindowExW(0, L"BUTTON", L"OK", WS_VISIBLE | WS_CHILD, 0, 0, 16, 16, handle.get(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ok_id)), ::GetModuleHandleW(nullptr),
                                nullptr);
  TRACE_AS(ok_button, "ok_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"OK\", ... )");
  ::SendMessageW(ok_button, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  layout(client.right, client.bottom);
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(handle.get(), SW_SHOW);
  moving_hatch_t::inst()->attach(handle.get());
}

// Commits while the panes still exist, and takes the subclass off last, so no later message
// reaches this object through it.
void config_frame_t::close_frame() {
  moving_hatch_t::inst()->detach(handle.get());
  commit_all();
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
}

void config_frame_t::commit_all() {
  for (HWND pane : pane_windows) ::SendMessageW(pane, pane_commit_message, 0, 0);
}

// Visibility tells which pane is the current one, so it must be tested before the hiding. Panes
// already hidden get no commit here.
void config_frame_t::commit_visible_and_hide() {
  for (HWND pane : pane_windows) {
    if (::IsWindowVisible(pane)) ::SendMessageW(pane, pane_commit_message, 0, 0);
    ::ShowWindow(pane, SW_HIDE);
  }
}

// Several pages may share one pane through `page_pane`. An item that belongs to no page shows
// nothing, leaving the right side empty.
void config_frame_t::show_page(HTREEITEM item) {
  for (size_t p = 0; p < page_items.size(); ++p)
    if (page_items[p] == item) ::ShowWindow(pane_windows[page_pane[p]], SW_SHOW);
}

// The button is 100 x 24 with 16 to the right and below: in a 784 x 561 client area it sits at
// 668, 521. The panes end 56 above the bottom, which leaves 16 between them and the button.
void config_frame_t::layout(int w, int h) {
  ::MoveWindow(tree, 0, 0, tree_width, h, TRUE);
  ::MoveWindow(ok_button, w - 116, h - 40, 100, 24, TRUE);
  for (HWND pane : pane_windows) ::MoveWindow(pane, tree_width, 0, w - tree_width, h - 56, TRUE);
}

LRESULT config_frame_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (header->code != TVN_SELCHANGEDW) break;
      // The old page must be committed and hidden first; once the new one is visible, both would
      // count as current.
      commit_visible_and_hide();
      show_page(reinterpret_cast<NMTREEVIEWW*>(lparam)->itemNew.hItem);
      return 0;
    }
    case WM_COMMAND:
      // Commands from other controls go to the default handling; OK takes the same way out as
      // closing the window.
      if (LOWORD(wparam) != ok_id) break;
      [[fallthrough]];
    case WM_CLOSE:
      commit_visible_and_hide();
      delete this;  // nothing of the object may be touched from here on
      return 0;
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of `wparam` itself, so they are masked off before
      // comparing. Returning 0 keeps the keyboard from opening the window menu.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_NCLBUTTONDOWN:
    case WM_APP + 1234:
    case WM_APP + 1235:
      if (moving_hatch_t::inst()->on_caption_message(handle.get(), message, wparam)) return 0;
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

LRESULT CALLBACK config_frame_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                               DWORD_PTR self) {
  // `self` is the pointer given to SetWindowSubclass. on_message may delete the object, so nothing
  // here reads it after the call.
  return call_for_loop([&] { return reinterpret_cast<config_frame_t*>(self)->on_message(message, wparam, lparam); });
}

}  // namespace g_t
