// The file-list view as the client of its pane's drop target, and the shell's undo and redo through the
// hidden explorer window. UI thread.
#include <algorithm>
#include <iterator>
#include <vector>

#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

std::function<filelist_view_t::shell_undo_t()> filelist_view_t::get_shell_undo;

path_t* filelist_view_t::dt_hit_test(int screen_x, int screen_y) {
  POINT p = {screen_x, screen_y};
  ::ScreenToClient(handle.get(), &p);
  int index = -1;
  const hit_t part = hit_test(p.x, p.y, &index);
  const bool on_item = part == hit_picture || part == hit_name;
  const int target = on_item ? index : -1;
  if (drop_index != target) {
    drop_index = target;
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  if (on_item) return &items[index]->path;
  // Empty space stands for the shown folder; the other parts of an item take no drop.
  return part == hit_none ? &path : nullptr;
}

void filelist_view_t::dt_drag_enter(int, int) { drop_over = 1; }

void filelist_view_t::dt_drag_over(int screen_x, int screen_y) {
  POINT p = {screen_x, screen_y};
  ::ScreenToClient(handle.get(), &p);
  update_auto_scroll(p.x, p.y);
}

void filelist_view_t::dt_drag_leave() {
  drop_over = 0;
  ::KillTimer(handle.get(), 1);
  auto_scroll = 0;
  drop_index = -1;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_view_t::dt_drop() { dt_drag_leave(); }

void filelist_view_t::undo() { send_shell_undo_keys('Z'); }
void filelist_view_t::redo() { send_shell_undo_keys('Y'); }

void filelist_view_t::send_shell_undo_keys(BYTE key) {
  if (!get_shell_undo) return;
  const shell_undo_t shell = get_shell_undo();
  if (!shell.keys) return;
  HWND previous = ::GetFocus();
  // The browser takes the keystrokes only while it has the focus.
  ::SetFocus(shell.keys);
  // Ctrl and the key go straight into this thread's queue for the browser, this thread's key state
  // showing Ctrl down while they are handled. Typed into the system's input they would be delivered
  // later, to whichever thread is then in the foreground: maybe to this view once its focus is back,
  // whose own Ctrl+Z would undo once more, or to another program.
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  BYTE with_ctrl[256];
  std::copy(std::begin(keys), std::end(keys), with_ctrl);
  with_ctrl[VK_CONTROL] |= 0x80;
  with_ctrl[VK_LCONTROL] |= 0x80;
  ::SetKeyboardState(with_ctrl);
  const auto post = [&](UINT message, BYTE vk) {
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(shell.keys, message, vk, 1 | scan | (message == WM_KEYUP ? 0xC0000000 : 0));
  };
  post(WM_KEYDOWN, VK_CONTROL);
  post(WM_KEYDOWN, key);
  post(WM_KEYUP, key);
  post(WM_KEYUP, VK_CONTROL);
  MSG msg;
  while (::PeekMessageW(&msg, shell.top, 0, 0, PM_REMOVE) ||
         (shell.keys != shell.top && ::PeekMessageW(&msg, shell.keys, 0, 0, PM_REMOVE))) {
    if (shell.translate && shell.translate(&msg) == S_OK) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::SetKeyboardState(keys);
  if (mw && previous) mw->set_focus_later(previous);
}

}  // namespace g_t
