// Thumbnail cache benchmark: 1,000 cached 256-pixel JPEG thumbnails read back as bytes from the cache
// and as whole get_thumb hits into page-file regions, on 1 and 8 threads, against the same thumbnails
// made without the cache by a real plug-in host. Prints hits per second and the ratios.
// Usage: thumb_cache_bench. Main thread and the benchmark's own threads.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::filesys_t;
using g_t::mmf_resource_t;
using g_t::path_t;

constexpr int item_count = 1000;

// A 256 x 192 PNG whose colour depends on `i`.
std::string png_of(int i) {
  std::string dib(sizeof(BITMAPINFOHEADER), '\0');
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  h->biSize = sizeof *h;
  h->biWidth = 256;
  h->biHeight = 192;
  h->biPlanes = 1;
  h->biBitCount = 32;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      uint32_t p = 0xFF000000u | ((x + i) & 0xFF) | ((y * 3 + i) & 0xFF) << 8 | ((x ^ y) & 0xFF) << 16;
      dib.append(reinterpret_cast<const char*>(&p), 4);
    }
  HGLOBAL encoded = filesys_t::encode_thumb(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), 0, true);
  std::string out(static_cast<const char*>(::GlobalLock(encoded)), ::GlobalSize(encoded));
  ::GlobalUnlock(encoded);
  ::GlobalFree(encoded);
  return out;
}

// Runs `work(i)` for every item, split over `threads` threads; items per second.
template <class Work>
double rate(int threads, Work work) {
  std::atomic<int> next{0};
  double start = now_seconds();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      for (int i; (i = next++) < item_count;) work(i);
    });
  for (auto& t : pool) t.join();
  return item_count / (now_seconds() - start);
}

}  // namespace

int wmain() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  g_t::test::pool_run_t run("thumb_bench", g_t::test::host_kind_t::real);
  const std::wstring dir = g_t::without_long_prefix(run.files.box.dir());
  filesys_t* fs = filesys_t::inst();
  fs->hosts = &run.start();
  fs->susie_import_exts.set({L".png"});
  g_t::thumb_cache_t cache(dir + L"thumbs\\");
  fs->thumbs = &cache;
  g_t::config_params_t::inst()->thumb_thumb_time = 0;

  std::vector<path_t> items(item_count);
  std::vector<std::wstring> keys(item_count);
  std::vector<int64_t> times(item_count);
  for (int i = 0; i < item_count; ++i) {
    const std::wstring file = dir + L"pic" + std::to_wstring(i) + L".png";
    g_t::test::write_file_bytes(file, png_of(i));
    fs->make_path_fast(items[i], file.c_str());
    keys[i] = fs->get_unique_path(&items[i]);
    uint64_t c = 0, a = 0, w = 0;
    fs->get_file_time(&items[i], &c, &a, &w);
    times[i] = static_cast<int64_t>(w);
  }
  std::atomic<int> failures{0};
  // Each run's thumbnails are kept until it ends, as the file list's items keep theirs: a region given
  // back at once would take its page-file section with it, and every thumbnail would then pay for a
  // new section, which the program does not.
  std::vector<mmf_resource_t> kept(item_count);
  auto release_kept = [&] {
    for (mmf_resource_t& region : kept) region.release();
  };
  auto thumb = [&](int i, bool use_cache) {
    path_t p = items[i];
    int w = 0, h = 0;
    kept[i] = fs->get_thumb(&p, 256, 1024, &w, &h, use_cache);
    if (!kept[i].entry) ++failures;
  };
  // Items per second of `work` on `threads` threads, the thumbnails given back after the clock stops.
  auto keeping_rate = [&](int threads, auto work) {
    const double r = rate(threads, work);
    release_kept();
    return r;
  };
  std::printf("%d items of 256 x 192\n", item_count);
  const double host_1 = keeping_rate(1, [&](int i) { thumb(i, false); });
  const double host_8 = keeping_rate(8, [&](int i) { thumb(i, false); });
  // Store every thumbnail once (the time setting is 0, so each is slow enough).
  keeping_rate(1, [&](int i) { thumb(i, true); });
  std::printf("cache: %zu entries\n", cache.entries.size());
  auto bytes = [&](int i) {
    int32_t size = 0, type = 0;
    void* b = cache.get_thumb(keys[i].c_str(), &size, &type, times[i]);
    if (!b) ++failures;
    std::free(b);
  };
  const double bytes_1 = rate(1, bytes), bytes_8 = rate(8, bytes);
  // What a hit asks of the item before the cache: its key, and its file time.
  auto key = [&](int i) {
    path_t p = items[i];
    if (fs->get_unique_path(&p).empty()) ++failures;
  };
  auto file_time = [&](int i) {
    path_t p = items[i];
    uint64_t c = 0, a = 0, w = 0;
    if (!fs->get_file_time(&p, &c, &a, &w)) ++failures;
  };
  const double key_1 = rate(1, key), key_8 = rate(8, key);
  const double time_1 = rate(1, file_time), time_8 = rate(8, file_time);
  // The steps of a whole hit after the bytes: the imaging decode, and the thumbnail made of the decoded
  // pixels at the size asked for.
  std::vector<void*> decoded(item_count);
  std::vector<BITMAPINFO> headers(item_count);
  auto decode = [&](int i) {
    int32_t size = 0, type = 0;
    void* b = cache.get_thumb(keys[i].c_str(), &size, &type, times[i]);
    std::free(decoded[i]);
    decoded[i] = b ? filesys_t::get_picture_wic(b, size, &headers[i].bmiHeader) : nullptr;
    if (!decoded[i]) ++failures;
    std::free(b);
  };
  const double decode_1 = rate(1, decode), decode_8 = rate(8, decode);
  auto make = [&](int i) {
    kept[i] = filesys_t::create_bitmap(decoded[i], static_cast<int>(headers[i].bmiHeader.biSizeImage), &headers[i],
                                       sizeof(BITMAPINFO), 256, 1024);
    if (!kept[i].entry) ++failures;
  };
  const double make_1 = keeping_rate(1, make), make_8 = keeping_rate(8, make);
  for (void* d : decoded) std::free(d);
  const double hits_1 = keeping_rate(1, [&](int i) { thumb(i, true); });
  const double hits_8 = keeping_rate(8, [&](int i) { thumb(i, true); });
  std::printf("made by the host, no cache: %8.0f/s on 1 thread, %8.0f/s on 8\n", host_1, host_8);
  std::printf("cache byte hits:            %8.0f/s on 1 thread, %8.0f/s on 8\n", bytes_1, bytes_8);
  std::printf("item's key:                 %8.0f/s on 1 thread, %8.0f/s on 8\n", key_1, key_8);
  std::printf("item's file time:           %8.0f/s on 1 thread, %8.0f/s on 8\n", time_1, time_8);
  std::printf("bytes and imaging decode:   %8.0f/s on 1 thread, %8.0f/s on 8\n", decode_1, decode_8);
  std::printf("thumbnail of decoded pixels:%8.0f/s on 1 thread, %8.0f/s on 8\n", make_1, make_8);
  std::printf("get_thumb cache hits:       %8.0f/s on 1 thread, %8.0f/s on 8\n", hits_1, hits_8);
  std::printf("get_thumb hit / host made:  %8.2fx on 1 thread, %8.2fx on 8\n", hits_1 / host_1, hits_8 / host_8);
  std::printf("failures: %d\n", failures.load());
  fs->thumbs = nullptr;
  fs->hosts = nullptr;
  return failures ? 1 : 0;
}
