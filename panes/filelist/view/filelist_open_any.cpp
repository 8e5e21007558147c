// The file list's open commands: which paths open, in which window, and the async operation that hands
// them to the opener. UI thread.
#include <memory>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "filesys/filesys_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

int filelist_view_t::open_any(bool has_point, int x, int y, bool new_window, bool selection, bool real_path,
                              const opener_t& opener) {
  if (has_point) {
    int at = -1;
    const hit_t hit = hit_test(x, y, &at);
    if (hit != hit_picture && hit != hit_name) return 0;
    // The click selects and focuses the item under the point, as the user's own would.
    ::SendMessageW(handle.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  // The operation runs on after this call returned (from its first suspension) while the list may
  // change under it: it owns copies of the paths, the target and the opener.
  std::vector<path_t> paths;
  const int n = static_cast<int>(items.size());
  const bool has_focus = focus_index >= 0 && focus_index < n;
  if (real_path) {
    if (has_focus) {
      filesys_t* fs = filesys_t::inst();
      const std::wstring unique = fs->get_unique_path(&items[static_cast<size_t>(focus_index)]->path);
      path_t resolved;
      if (fs->make_path(resolved, unique.c_str())) paths.push_back(std::move(resolved));
    }
  } else if (selection) {
    for (item_t* item : items)
      if (item->selected) paths.push_back(item->path);
  } else if (has_focus) {
    paths.push_back(items[static_cast<size_t>(focus_index)]->path);
  }
  if (!paths.empty()) {
    pane_host_t* target = new_window ? mw->clone() : mw;
    auto owned = std::make_shared<std::vector<path_t>>(std::move(paths));
    opener_t run = opener;
    a_sync(1, false) << [target, owned, run] {
      if (!target) failed_a_sync();
      wid_scope_t scope(window_index_of(target));
      std::vector<path_t*> list;
      for (path_t& path : *owned) list.push_back(&path);
      run(target, list.data(), static_cast<int>(list.size()));  // an empty opener throws bad_function_call
    };
  }
  if (has_point) {
    ::ReleaseCapture();
    ::SendMessageW(handle.get(), WM_CAPTURECHANGED, 0, 0);
  }
  return 1;
}

}  // namespace g_t
