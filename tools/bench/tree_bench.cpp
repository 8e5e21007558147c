// Folder tree benchmark: a folder of 10,000 subfolders (made once and kept in the build folder) opened
// in the tree by a click on its triangle, timed from the click to the rows drawn, then until every
// visible row has its real icon, and one full paint of the tree; against the folders-only listing of
// that folder alone. Usage: tree_bench [rounds]. UI thread.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "tests/navigation/tree_support.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_folders.h"
#include "tools/bench/bench_loop.h"

namespace {

using g_t::filesys_t;
using item_t = g_t::tree_view_t::item_t;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  const std::wstring dir = bench_folder();
  constexpr int folder_count = bench_folder_count;
  filesys_t* fs = filesys_t::inst();

  std::vector<double> listing, ancestors, opening, icons, painting;
  for (int round = 0; round < rounds; ++round) {
    g_t::path_t folder;
    if (!fs->make_path(folder, dir.c_str())) {
      std::printf("the folder cannot be made into a path\n");
      return 1;
    }
    std::vector<filesys_t::gc_result_t*> records;
    double t0 = now_seconds();
    fs->get_children(&folder, &records, static_cast<int>(sizeof(g_t::path_t)), true);
    listing.push_back(now_seconds() - t0);
    const size_t listed = records.size();
    filesys_t::gc_result_t::free_all(records);
    if (listed != folder_count) std::printf("listed %zu folders\n", listed);
    // A click also lists every ancestor of the folder, each already open, on pool threads beside the
    // folder's own listing; here one after another.
    t0 = now_seconds();
    for (std::wstring text = filesys_t::get_parent_path(dir.c_str());; text = filesys_t::get_parent_path(text.c_str())) {
      g_t::path_t ancestor;
      if (fs->make_path(ancestor, text.c_str())) {
        fs->get_children(&ancestor, &records, static_cast<int>(sizeof(g_t::path_t)), true);
        filesys_t::gc_result_t::free_all(records);
      }
      if (text.empty()) break;
    }
    ancestors.push_back(now_seconds() - t0);

    std::vector<g_t::test::opened_t> opened;
    g_t::test::host_t host(&opened, 0, {0, 0, 400, 900});
    g_t::tree_window_t frame(&host, reinterpret_cast<g_t::filelist_window_t*>(1), nullptr);
    ::SetWindowPos(frame.hwnd(), nullptr, 0, 0, 400, 900, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    g_t::tree_view_t* view = frame.view.get();
    bool shown = false;
    g_t::a_sync(1, false) << [&] {
      frame.set_path_async(&folder);
      shown = true;
    };
    bench_run_until([&] { return shown; });
    item_t* item = view->get_current();
    const int row = item ? item->disp_row : -1;
    if (row < 0) {
      std::printf("the folder is not shown\n");
      return 1;
    }
    // A click on its triangle; done when it is open and its rows are drawn.
    const LPARAM at = MAKELPARAM(item->level * view->indent + 2, row * view->get_item_height() + 2);
    t0 = now_seconds();
    ::SendMessageW(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(view->hwnd(), WM_LBUTTONUP, 0, at);
    bench_run_until([&] { return item->is_open != 0; });
    ::UpdateWindow(view->hwnd());
    opening.push_back(now_seconds() - t0);

    // The icon threads fill the visible rows in the background.
    bench_run_until([&] {
      g_t::lock_t hold(g_t::cs_t::inst());
      for (item_t* shown_item : view->disp_list)
        if (shown_item && !shown_item->icon_by_type && shown_item->icon_size != view->text_height) return false;
      return true;
    });
    icons.push_back(now_seconds() - t0);

    t0 = now_seconds();
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    ::UpdateWindow(view->hwnd());
    painting.push_back(now_seconds() - t0);
  }
  std::printf("folders-only listing of %d folders: %.1f ms (median of %d)\n", folder_count, bench_median(listing) * 1e3, rounds);
  std::printf("its ancestors' listings, in turn:    %.1f ms\n", bench_median(ancestors) * 1e3);
  std::printf("click to rows drawn:                %.1f ms\n", bench_median(opening) * 1e3);
  std::printf("click to every visible real icon:   %.1f ms\n", bench_median(icons) * 1e3);
  std::printf("one full paint:                     %.2f ms\n", bench_median(painting) * 1e3);
  return 0;
}
