// File-list first-screen benchmark: a generated folder of 10,000 JPEGs shown through the view's own
// navigation in icon mode at size 256, thumbnails decoded by real plug-in hosts of the benchmark's own
// pool and kept in a thumbnail cache inside the pool's folder. With 8 thumbnail loaders and with 1 it
// measures, from set_path_async, the first paint that shows every shown item's name and the first paint
// in which every shown item has its thumbnail: cold (an empty cache, new host processes) and from the
// cache (a new view over the filled cache). Every thumbnail is stored in the cache, however fast it was
// made. Usage: filelist_first_screen_bench [items]. UI thread.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/picture_file.h"
#include "tests/support/sandbox.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_folders.h"
#include "tools/bench/bench_loop.h"

namespace {

using g_t::filelist_view_t;

constexpr int picture_w = 640, picture_h = 480, variants = 16;
constexpr int view_w = 1280, view_h = 960, size = 256;
constexpr double give_up_s = 120;

// The folder of `n` JPEGs: a few labelled pictures encoded once, copied under numbered names.
std::wstring picture_folder(int n) {
  const std::wstring root = bench_data_dir(L"filelist_bench_data");
  const std::wstring dir = root + L"\\jpegs " + std::to_wstring(n);
  const std::wstring marker = dir + L".complete";
  if (bench_data_complete(marker)) return dir;
  std::printf("making %d JPEGs of %d x %d (once)...\n", n, picture_w, picture_h);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  std::vector<std::string> bytes;
  for (int v = 0; v < variants; ++v) {
    const std::wstring file = root + L"\\variant.jpg";
    const uint32_t rgb = 0x204060u + 0x0B1D07u * static_cast<uint32_t>(v);
    if (!g_t::test::write_label_jpeg(file, picture_w, picture_h, rgb, std::to_wstring(v))) return {};
    bytes.push_back(g_t::test::read_file_bytes(file));
    ::DeleteFileW(file.c_str());
  }
  for (int i = 0; i < n; ++i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"\\photo %05d.jpg", i);
    g_t::test::write_file_bytes(dir + name, bytes[i % variants]);
  }
  mark_complete(marker);
  return dir;
}

// What the paints since the navigation began have shown: the times of the first paint with items, of
// the first with every shown item's name and of the first with every shown item's thumbnail too; and
// how many paints there were until then and the time spent in them.
struct watch_t {
  filelist_view_t* view = nullptr;
  double start = 0, items = -1, names = -1, thumbnails = -1, paint_s = 0, later_paint_s = 0;
  int shown = 0, paints = 0;

  // Looks at the shown items after a paint.
  void after_paint() {
    g_t::lock_t hold(view->lock);
    const int n = static_cast<int>(view->items.size());
    if (n == 0) return;
    if (items < 0) items = now_seconds() - start;
    bool all_names = true, all_thumbnails = true;
    int count = 0;
    for (int i = view->get_left_top_index(); i < n; ++i) {
      if (view->get_item_rect(i).top >= view->client_height) break;
      const filelist_view_t::item_t* it = view->items[i];
      all_names = all_names && it->name_srv;
      all_thumbnails = all_thumbnails && it->thumb_srv && it->thumb_srv_size == std::max(size, 256);
      ++count;
    }
    const double t = now_seconds() - start;
    if (all_names && names < 0) names = t;
    if (all_names && all_thumbnails && thumbnails < 0) {
      thumbnails = t;
      shown = count;
    }
  }

  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    const bool paint = message == WM_PAINT || (message == WM_TIMER && wparam == filelist_view_t::repaint_timer_id);
    const double before = now_seconds();
    const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
    if (paint) {
      auto* watch = reinterpret_cast<watch_t*>(data);
      if (watch->thumbnails < 0) {
        ++watch->paints;
        watch->paint_s += now_seconds() - before;
      }
      watch->after_paint();
    }
    return result;
  }
};

// One navigation of a new view to `folder` at thumbnail size `s`; the watch's times.
watch_t first_screen(const g_t::path_t& folder, int threads, int s = size) {
  g_t::config_params_t::inst()->filelist_threads_size = threads;
  watch_t watch;
  {
    g_t::test::filelist_run_t run(true);
    // The whole view on the display, so that its paints are not clipped by the frame.
    ::SetWindowPos(run.host.frame.get_handle(), nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                   GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
    run.place_view(view_w, view_h);
    filelist_view_t* view = run.view();
    view->update_threads_size();
    view->set_thumb_size(s);
    watch.view = view;
    ::SetWindowSubclass(view->hwnd(), watch_t::proc, 1, reinterpret_cast<DWORD_PTR>(&watch));
    watch.start = now_seconds();
    {
      g_t::wid_scope_t scope(run.host.get_id());
      g_t::a_sync(1, false) << [view, folder] { view->set_path_async(folder, false); };
    }
    // Below size 64 no thumbnail is loaded: the names end the run.
    bench_run_until([&] {
      return (s >= 64 ? watch.thumbnails : watch.names) >= 0 || now_seconds() - watch.start > give_up_s;
    });
    ::RemoveWindowSubclass(view->hwnd(), watch_t::proc, 1);
    // A paint of the same screen once its textures are made, to set apart what the first paints made.
    std::vector<double> paints;
    for (int i = 0; i < 3; ++i) {
      const double t0 = now_seconds();
      ::InvalidateRect(view->hwnd(), nullptr, FALSE);
      ::UpdateWindow(view->hwnd());
      paints.push_back(now_seconds() - t0);
    }
    watch.later_paint_s = bench_median(paints);
  }
  // Thumbnail loaders handed to the thread pool end there before the hosts or the cache may go.
  const double end = now_seconds() + 2;
  bench_run_until([&] { return now_seconds() > end; });
  return watch;
}

void print(int threads, const char* when, const watch_t& w) {
  std::printf("%d loader%s %-7s items %5.0f ms, names %5.0f ms, every thumbnail ", threads, threads == 1 ? ", " : "s,",
              when, w.items * 1e3, w.names * 1e3);
  if (w.thumbnails < 0) std::printf("not within %.0f s", give_up_s);
  else std::printf("%5.0f ms (%d items shown)", w.thumbnails * 1e3, w.shown);
  std::printf(", %d paints taking %.0f ms; a later paint %.0f ms\n", w.paints, w.paint_s * 1e3, w.later_paint_s * 1e3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int n = argc > 1 ? std::max(100, _wtoi(argv[1])) : 10000;
  g_t::test::init_com();
  g_t::app_window_t::inst();  // the scheduler's window for the navigation's async operation
  const std::wstring dir = picture_folder(n);
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  g_t::path_t folder;
  if (dir.empty() || !fs->make_path(folder, dir.c_str())) {
    std::printf("could not make the picture folder\n");
    return 1;
  }
  // Every load is real, and every thumbnail goes into the cache.
  g_t::filelist_load_hook = [](const char*, const g_t::path_t&, int) { return true; };
  g_t::config_params_t::inst()->thumb_thumb_time = 0;
  std::printf("%d JPEGs of %d x %d, view %d x %d in icon mode at size %d\n", n, picture_w, picture_h, view_w, view_h,
              size);
  // One navigation without pictures first, so that neither figure carries what the process sets up once.
  first_screen(folder, 1, 32);
  int failures = 0;
  for (int threads : {8, 1}) {
    // New host processes and an empty cache for the cold run; the cached run reuses both.
    g_t::test::pool_run_t pool(threads == 8 ? "fl_first8" : "fl_first1", g_t::test::host_kind_t::real);
    fs->hosts = &pool.start();
    std::vector<std::wstring> exts;
    fs->hosts->get_import_exts(&exts);
    fs->susie_import_exts.set(std::move(exts));
    g_t::thumb_cache_t cache(g_t::without_long_prefix(pool.files.box.dir()) + L"thumbs\\");
    fs->thumbs = &cache;
    const watch_t cold = first_screen(folder, threads);
    print(threads, "cold:", cold);
    const watch_t cached = first_screen(folder, threads);
    print(threads, "cached:", cached);
    failures += cold.thumbnails < 0 || cached.thumbnails < 0;
    fs->thumbs = nullptr;
    fs->hosts = nullptr;
  }
  return failures ? 1 : 0;
}
