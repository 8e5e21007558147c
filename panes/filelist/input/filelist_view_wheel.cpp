// The file-list view's mouse wheel: scrolling by mode and, with Ctrl in icon mode, the thumbnail size
// or count commands of the pane. UI thread.
#include <windows.h>

#include <iterator>

#include "core/async/set_focus.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {
// The thumbnail sizes of the pane's size commands, the first one's id being 1007.
constexpr int zoom_sizes[] = {32, 48, 64, 128, 256, 320, 512, 640, 800, 1024};
}  // namespace

int filelist_view_t::wheel_zoom_command(int steps) const {
  if (thumb_count == -1) {
    int u = 0;
    for (int k = 0; k < static_cast<int>(std::size(zoom_sizes)); ++k)
      if (zoom_sizes[k] == thumb_size) u = k;
    const int id = steps > 0 ? 1008 + u : 1006 + u;
    return id >= 1007 && id <= 1016 ? id : 0;
  }
  // Id 1027 - n shows n thumbnails per row; zooming in shows one fewer.
  const int id = steps > 0 ? 1028 - thumb_count : 1026 - thumb_count;
  return id >= 1017 && id <= 1026 ? id : 0;
}

void filelist_view_t::on_wm_mousewheel(WPARAM wparam) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(handle.get(), &cursor);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  if (cursor.x < client.left || cursor.x > client.right || cursor.y < client.top || cursor.y > client.bottom) return;
  const int d = static_cast<short>(HIWORD(wparam));
  // A turn against the last direction drops what was left of a partial step.
  if ((d > 0 && wheel_dir < 0) || (d < 0 && wheel_dir > 0)) wheel_rest = 0;
  if (d != 0) wheel_dir = d > 0 ? 1 : -1;
  const int total = wheel_rest + d;
  const int steps = total / 120;
  wheel_rest = total % 120;
  if (steps == 0) return;
  if (!is_ctrl_down() || mode != icon_mode) {
    scrollbar_t* bar = mode == list_mode ? h_bar() : v_bar();
    if (bar) bar->set_pos(bar->pos - (mode == report_mode ? 3 : 1) * steps, false);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    return;
  }
  const int id = wheel_zoom_command(steps);
  if (id && flw) ::SendMessageW(flw->hwnd(), WM_COMMAND, id, 0);
}

}  // namespace g_t
