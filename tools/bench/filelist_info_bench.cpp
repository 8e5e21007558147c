// Benchmark, run on demand: the file list's information pass (find data and type names gathered by
// the collect workers, stored by the commit workers) over a generated folder of 10,000 files, with one
// worker and with one per processor. Prints items per second for each.
#include <windows.h>
#include <shlwapi.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/threads/para.h"
#include "filesys/filesys_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::filesys_t;
using item_t = g_t::filelist_view_t::item_t;
constexpr int file_count = 10000;

// The index picks the extension by its remainder by 6, so the types are spread evenly: 7 gives
// "file 7.mp3", while 5 meets the empty entry and gives "file 5" with no dot.
std::wstring name_of(int i) {
  static const wchar_t* const extensions[] = {L"jpg", L"mp3", L"png", L"mp4", L"txt", L""};
  std::wstring name = L"file " + std::to_wstring(i);
  const wchar_t* ext = extensions[i % 6];
  return *ext ? name + L"." + ext : name;
}

// The folder of generated files beside the build's program folder, made on the first run.
std::wstring bench_folder() {
  std::wstring relative = g_t::without_long_prefix(g_t::get_module_dir()) + L"..\\filelist_info_bench_data";
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  std::wstring root = full;
  ::CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring dir = root + L"\\files", marker = root + L"\\files.complete";
  // The marker is written only after the loop below has ended, so a run broken off halfway finds
  // none and goes over all the names again; CREATE_ALWAYS then replaces the files already there.
  if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return dir;
  std::printf("making %d files (once)...\n", file_count);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  for (int i = 0; i < file_count; ++i) {
    HANDLE f = ::CreateFileW((dir + L"\\" + name_of(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) continue;
    DWORD written = 0;
    ::WriteFile(f, "x", static_cast<DWORD>(1 + i % 7), &written, nullptr);
    ::CloseHandle(f);
  }
  HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  return dir;
}

// Seconds per stage. The huge starting values let std::min in wmain take the first round's times
// whatever they are.
struct figures_t {
  double collect = 1e30, commit = 1e30;
};

// One pass over every item with `workers` threads, each claiming the next job from a shared counter.
figures_t pass(g_t::filelist_view_t* view, std::vector<item_t*>& items, IShellFolder* folder, int workers) {
  std::vector<g_t::info_entry_t> jobs;
  jobs.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // The same items come through here once per round and worker count, so the marks left by the
    // pass before are cleared first.
    items[i]->info_done = 0;
    items[i]->fast_info_done = 0;
    // This use lasts through both stages and is given back by the release after the commit run;
    // the caller's own reference stays untouched.
    items[i]->add_use();
    g_t::info_entry_t e{items[i], static_cast<int32_t>(i)};
    e.path = items[i]->path;
    jobs.push_back(std::move(e));
  }
  view->info_count = view->fast_info_count = 0;
  figures_t f;
  // Counts down from the number of jobs: with 3 jobs the workers draw 2, 1 and 0, and a worker
  // that draws a negative number stops. The atomic decrement gives each index to one worker only.
  std::atomic<int> next{static_cast<int>(jobs.size())};
  double start = now_seconds();
  g_t::para_t::inst().run(
      [&] {
        for (int k; (k = --next) >= 0;) g_t::load_info_entry(jobs[static_cast<size_t>(k)], folder);
      },
      workers);
  f.collect = now_seconds() - start;
  // Each worker left the counter one further below zero, so it has to be set again. The first run
  // must have returned by now, as the stores use the entries it filled.
  next = static_cast<int>(jobs.size());
  start = now_seconds();
  g_t::para_t::inst().run(
      [&] {
        for (int k; (k = --next) >= 0;) g_t::store_info(view, jobs[static_cast<size_t>(k)]);
      },
      workers);
  f.commit = now_seconds() - start;
  for (g_t::info_entry_t& e : jobs) e.item->release();
  // A mismatch is only reported; the times are returned all the same.
  if (view->info_count != static_cast<int>(items.size())) std::printf("  (counted %d items)\n", view->info_count);
  return f;
}

}  // namespace

int wmain() {
  ::OleInitialize(nullptr);
  filesys_t* fs = filesys_t::inst();
  const std::wstring dir = bench_folder();
  g_t::path_t folder;
  if (!fs->make_path(folder, dir.c_str())) {
    std::printf("cannot resolve %ls\n", dir.c_str());
    return 1;
  }
  std::vector<filesys_t::gc_result_t*> children;
  if (!fs->get_children(&folder, &children, sizeof(filesys_t::gc_result_t), false)) {
    std::printf("cannot list %ls\n", dir.c_str());
    return 1;
  }
  std::vector<item_t*> items;
  for (filesys_t::gc_result_t* child : children) {
    item_t* item = new item_t();
    item->path = child->path;
    items.push_back(item);
  }
  // The items have taken their paths by now, so the listing can go before the timing starts.
  filesys_t::gc_result_t::free_all(children);
  auto shell_folder = fs->bind_sf_real(&folder);
  g_t::filelist_view_t view;
  std::printf("information pass over %zu files\n", items.size());
  const int all = g_t::para_t::inst().count;
  for (int workers : {1, all}) {
    figures_t best;
    for (int round = 0; round < 2; ++round) {
      const figures_t f = pass(&view, items, shell_folder.get(), workers);
      // Each stage keeps its own best, possibly from different rounds: collect times of 0.5 and
      // 0.4 s with commit times of 0.02 and 0.03 s leave 0.4 and 0.02 s. The combined rate divides
      // by their sum, so 10,000 items give about 23,810 per second.
      best.collect = std::min(best.collect, f.collect);
      best.commit = std::min(best.commit, f.commit);
    }
    const double n = static_cast<double>(items.size());
    std::printf("  %2d worker%s  collect %10.0f items/s  commit %12.0f items/s  both %10.0f items/s\n", workers,
                workers == 1 ? " " : "s", n / best.collect, n / best.commit, n / (best.collect + best.commit));
  }
  for (item_t* item : items) item->release();
  return 0;
}
