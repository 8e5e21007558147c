// The image viewer's view: the shown pages' paths in the pane's status bar, each on the side where its
// page is drawn. UI thread.
#include "core/base/cs.h"
#include "ui/dnd/statusbar.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

void viewer_view_t::update_status_bar() {
  if (timer->armed) return;
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  const bool valid = page >= 0 && page < n;
  const int r = valid ? is_two_pages(0) : 0;
  if (r == -1) return;

  statusbar_t* bar = vw->statusbar.get();
  RECT client = {};
  ::GetClientRect(bar->hwnd(), &client);
  int width = client.right - client.left;
  if (vw->mw->get_layout() % 2 == 1) width = client_width;  // the full-screen layouts
  if (bar->panes.size() < 2) bar->panes.resize(2);
  for (statusbar_t::pane_t& part : bar->panes) part.is_path = true;

  auto path_of = [&](int i) { return std::wstring(items[i]->path.path.c_str()); };
  if (r == 0 || page + 1 >= n) {
    bar->panes[0].width = width;
    bar->panes[1].width = 0;
    bar->panes[0].text.clear();
    if (valid) bar->panes[0].text = path_of(page);
  } else {
    bar->panes[0].width = width / 2;
    bar->panes[1].width = width - width / 2;
    const bool rtl = vw->tool->is_right_to_left();
    bar->panes[0].text = path_of(rtl ? page + 1 : page);
    bar->panes[1].text = path_of(rtl ? page : page + 1);
  }
  ::InvalidateRect(bar->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
