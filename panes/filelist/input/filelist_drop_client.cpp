// The file-list view as the client of its pane's drop target, and the shell's undo and redo through the
// hidden explorer window. UI thread.
#include <algorithm>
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
  ::keybd_event(VK_CONTROL, 0, 0, 0);
  ::keybd_event(key, 0, 0, 0);
  ::keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  ::keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  MSG msg;
  while (::PeekMessageW(&msg, shell.top, 0, 0, PM_REMOVE) ||
         (shell.keys != shell.top && ::PeekMessageW(&msg, shell.keys, 0, 0, PM_REMOVE))) {
    if (shell.translate && shell.translate(&msg) == S_OK) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (mw && previous) mw->set_focus_later(previous);
}

}  // namespace g_t
