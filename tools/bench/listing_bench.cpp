// Listing benchmark: folders of 10,000 and 100,000 files (made once and kept in the build folder)
// listed with get_children from the thread that built the file system and sorted by the parallel sort
// (folders first, natural name order), against names read with FindFirstFileW/FindNextFileW and
// sorted by std::sort with StrCmpLogicalW on one thread; then a saved search of 20,000 results of
// the search tool's stand-in turned into items. Usage: listing_bench [rounds]. Main thread only.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/threads/para.h"
#include "core/threads/sort.h"
#include "filesys/filesys_t.h"
#include "tests/filesys/everything_support.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::filesys_t;
using gc_result_t = filesys_t::gc_result_t;

// Names in the shapes a media folder holds, each made unique by its number.
std::wstring name_of(int i) {
  wchar_t buf[96];
  switch (i % 5) {
    case 0: swprintf(buf, 96, L"IMG_%06d.JPG", i); break;
    case 1: swprintf(buf, 96, L"%02d Night Drive %d.mp3", i % 30 + 1, i); break;
    case 2: swprintf(buf, 96, L"Photo %d (%d).png", i, i % 12); break;
    case 3: swprintf(buf, 96, L"2024-%02d-%02d %d.mp4", i % 12 + 1, i % 28 + 1, i); break;
    default: swprintf(buf, 96, L"file%d.txt", i); break;
  }
  return buf;
}

// The benchmark's folder beside the build's program folder, as a plain full path.
std::wstring data_root() {
  std::wstring relative = g_t::without_long_prefix(g_t::get_module_dir()) + L"..\\listing_bench_data";
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  return full;
}

// The folder of `count` files, made on the first run; a marker file says it is complete.
std::wstring bench_folder(int count) {
  std::wstring root = data_root();
  ::CreateDirectoryW(root.c_str(), nullptr);
  std::wstring dir = root + L"\\files_" + std::to_wstring(count);
  std::wstring marker = root + L"\\files_" + std::to_wstring(count) + L".complete";
  if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return dir;
  std::printf("making %d files (once)...\n", count);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  for (int i = 0; i < count; ++i) {
    HANDLE f = ::CreateFileW((dir + L"\\" + name_of(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  }
  HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  return dir;
}

struct figures_t {
  size_t names = 0;
  double list = 1e30, sort = 1e30;
};

void print(const char* label, const figures_t& f) {
  double n = static_cast<double>(f.names);
  std::printf("  %-34s %8zu names  list %10.0f/s  sort %10.0f/s  both %10.0f/s  (%.3f + %.3f s)\n", label, f.names,
              n / f.list, n / f.sort, n / (f.list + f.sort), f.list, f.sort);
}

figures_t run_get_children(const std::wstring& dir, int rounds) {
  filesys_t* fs = filesys_t::inst();
  figures_t f;
  g_t::path_t folder;
  if (!fs->make_path(folder, dir.c_str())) {
    std::printf("  %ls does not resolve\n", dir.c_str());
    return f;
  }
  for (int round = 0; round < rounds; ++round) {
    std::vector<gc_result_t*> out;
    double start = now_seconds();
    fs->get_children(&folder, &out, sizeof(g_t::path_t), false);
    double listed = now_seconds();
    g_t::sort_t::inst().sort(reinterpret_cast<void**>(out.data()), static_cast<int>(out.size()), 0,
                             g_t::sort_t::mode_path_name);
    double sorted = now_seconds();
    f.names = out.size();
    f.list = std::min(f.list, listed - start);
    f.sort = std::min(f.sort, sorted - listed);
    gc_result_t::free_all(out);
  }
  return f;
}

figures_t run_baseline(const std::wstring& dir, int rounds) {
  figures_t f;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::wstring> names;
    double start = now_seconds();
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) names.emplace_back(data.cFileName);
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    double listed = now_seconds();
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return ::StrCmpLogicalW(a.c_str(), b.c_str()) < 0; });
    double sorted = now_seconds();
    f.names = names.size();
    f.list = std::min(f.list, listed - start);
    f.sort = std::min(f.sort, sorted - listed);
  }
  return f;
}

void run_saved_search(int rounds) {
  g_t::test::everything_stand_in_t tool(data_root() + L"\\");
  if (!tool.window()) {
    std::printf("  the search tool's stand-in did not start\n");
    return;
  }
  tool.configure("when\tbench\nitems\t2000\t1\tC:\\media\\albums\tAlbum \n"
                 "items\t18000\t0\tC:\\media\\albums\\Album 00001\tTrack \n");
  filesys_t* fs = filesys_t::inst();
  g_t::path_t saved;
  fs->make_path(saved, L"<Everything>\\bench");
  double best = 1e30;
  size_t count = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<gc_result_t*> out;
    double start = now_seconds();
    fs->get_children(&saved, &out, sizeof(g_t::path_t), false);
    best = std::min(best, now_seconds() - start);
    count = out.size();
    gc_result_t::free_all(out);
  }
  std::printf("  saved search: %zu results in %.3f s: %.0f results/s (query, reply and conversion)\n", count, best,
              static_cast<double>(count) / best);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: listing_bench [rounds >= 1]\n");
    return 2;
  }
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  filesys_t::inst();  // this thread is the file system's UI thread
  std::printf("best of %d rounds, %d processors\n", rounds, g_t::para_t::inst().count);
  for (int count : {10000, 100000}) {
    std::wstring dir = bench_folder(count);
    std::printf("%d files:\n", count);
    print("get_children + sort_t mode 10", run_get_children(dir, rounds));
    print("FindFirstFileW + std::sort logical", run_baseline(dir, rounds));
  }
  run_saved_search(rounds);
  return 0;
}
