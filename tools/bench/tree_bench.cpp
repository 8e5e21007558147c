// Folder tree benchmark: a folder of 10,000 subfolders (made once and kept in the build folder) opened
// in the tree by a click on its triangle, timed from the click to the rows drawn, and one full paint of
// the tree; against the folders-only listing of that folder alone. Usage: tree_bench [rounds]. UI thread.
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
#include "filesys/filesys_t.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "tests/navigation/tree_support.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::filesys_t;
using item_t = g_t::tree_view_t::item_t;

constexpr int folder_count = 10000;

// The benchmark's folder beside the build's program folder, made on the first run; a marker file says
// it is complete.
std::wstring bench_folder() {
  std::wstring relative = g_t::without_long_prefix(g_t::get_module_dir()) + L"..\\tree_bench_data";
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  std::wstring root = full;
  ::CreateDirectoryW(root.c_str(), nullptr);
  std::wstring dir = root + L"\\folders";
  std::wstring marker = root + L"\\folders.complete";
  if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return dir;
  std::printf("making %d folders (once)...\n", folder_count);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  for (int i = 0; i < folder_count; ++i) ::CreateDirectoryW((dir + L"\\folder " + std::to_wstring(i)).c_str(), nullptr);
  HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  return dir;
}

void run_until(const std::function<bool()>& done) {
  UINT_PTR timer = ::SetTimer(nullptr, 0, 1, nullptr);
  g_t::message_loop([&] { return done(); });
  ::KillTimer(nullptr, timer);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  const std::wstring dir = bench_folder();
  filesys_t* fs = filesys_t::inst();

  std::vector<double> listing, opening, painting;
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
    run_until([&] { return shown; });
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
    run_until([&] { return item->is_open != 0; });
    ::UpdateWindow(view->hwnd());
    opening.push_back(now_seconds() - t0);

    t0 = now_seconds();
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    ::UpdateWindow(view->hwnd());
    painting.push_back(now_seconds() - t0);
  }
  std::printf("folders-only listing of %d folders: %.1f ms (median of %d)\n", folder_count, median(listing) * 1e3, rounds);
  std::printf("click to rows drawn:                %.1f ms\n", median(opening) * 1e3);
  std::printf("one full paint:                     %.2f ms\n", median(painting) * 1e3);
  return 0;
}
