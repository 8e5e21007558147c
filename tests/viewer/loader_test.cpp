// The image viewer's picture loaders against real plug-in hosts (and the hostile stand-in host): the
// order of the decodes, the pixels kept, the messages to the view, failed and hanging decodes, and a
// decode made stale by the pane going inactive.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/filesys_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/import_guard.h"
#include "tests/support/process.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/view_support.h"
#include "viewer/open/load_image_thread.h"

namespace {

using namespace g_t::test;
using g_t::com_ptr_t;
using g_t::viewer_view_t;
using item_t = g_t::viewer_view_t::item_t;

g_t::sandbox_t* g_test_pool = nullptr;
// The pages the loaders asked the pool about, in order (a page once however often its loader asks).
std::vector<int> g_asked;
CRITICAL_SECTION* g_asked_lock = g_t::cs_t::inst();

g_t::sandbox_t* test_pool() {
  if (auto* loader = dynamic_cast<viewer_view_t::load_image_thread_t*>(g_worker)) {
    g_t::lock_t l(g_asked_lock);
    if (loader->current >= 0 && (g_asked.empty() || g_asked.back() != loader->current)) g_asked.push_back(loader->current);
  }
  return g_test_pool;
}

// A pool of the test's own over a sandbox, and a viewer pane whose loaders decode through it.
struct loader_run_t {
  loader_run_t(const char* label, host_kind_t kind, const std::string& control = "")
      : pool(label, kind, control) {
    init_com();
  }
  ~loader_run_t() {
    viewer.reset();
    viewer_view_t::pool = saved_pool;
  }
  void start() {
    g_asked.clear();
    g_test_pool = &pool.start();
    viewer_view_t::pool = test_pool;
    viewer = std::make_unique<viewer_run_t>();
  }
  viewer_view_t* view() const { return viewer->view(); }
  // Pages made from files of the sandbox, in order.
  void set_items(const std::vector<std::string>& files) {
    std::vector<g_t::path_t> paths(files.size());
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_TRUE(g_t::filesys_t::inst()->make_path(paths[i], widen(files[i]).c_str())) << files[i];
    g_t::lock_t l(view()->lock);
    for (const g_t::path_t& path : paths) {
      auto* item = new item_t(path);
      item->list_index = item->page_number = static_cast<int>(view()->items.size());
      view()->items.push_back(item);
    }
  }
  // Leaves one loader at work, so the decodes come one after the other.
  void keep_one_loader() {
    for (size_t i = 1; i < view()->load_image_threads.size(); ++i) view()->load_image_threads[i]->suspended = true;
  }

  pool_run_t pool;
  std::unique_ptr<viewer_run_t> viewer;
  g_t::sandbox_t* (*saved_pool)() = viewer_view_t::pool;
};

// What the loaders told the view, read from the test thread's queue before the view handles it.
struct loads_t {
  int loaded = 0;         // WM_APP+10
  int spread_loaded = 0;  // WM_APP+11
};

// Handles the thread's messages for up to `ms`, until `done` holds, counting the loaders' messages.
template <class Done>
bool run_loads(viewer_view_t* view, loads_t& loads, DWORD ms, Done done) {
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == view->hwnd() && msg.message == g_t::WM_VIEWER_LOADED) ++loads.loaded;
      if (msg.hwnd == view->hwnd() && msg.message == g_t::WM_VIEWER_SPREAD_LOADED) ++loads.spread_loaded;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    ::Sleep(5);
  }
  return done();
}

// A small picture file written with WIC: `pixels` BGRA, top row first.
void write_picture(const std::wstring& path, const GUID& container, int w, int h, const std::vector<uint8_t>& pixels) {
  com_ptr_t<IWICImagingFactory> wic;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(wic.put()))));
  com_ptr_t<IWICStream> stream;
  ASSERT_TRUE(SUCCEEDED(wic->CreateStream(stream.put())));
  ASSERT_TRUE(SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)));
  com_ptr_t<IWICBitmapEncoder> encoder;
  ASSERT_TRUE(SUCCEEDED(wic->CreateEncoder(container, nullptr, encoder.put())));
  ASSERT_TRUE(SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)));
  com_ptr_t<IWICBitmapFrameEncode> frame;
  ASSERT_TRUE(SUCCEEDED(encoder->CreateNewFrame(frame.put(), nullptr)));
  ASSERT_TRUE(SUCCEEDED(frame->Initialize(nullptr)));
  ASSERT_TRUE(SUCCEEDED(frame->SetSize(w, h)));
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  ASSERT_TRUE(SUCCEEDED(frame->SetPixelFormat(&format)));
  std::vector<uint8_t> rows = pixels;
  if (format == GUID_WICPixelFormat24bppBGR) {  // the container takes no alpha
    rows.clear();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) rows.insert(rows.end(), &pixels[(y * w + x) * 4], &pixels[(y * w + x) * 4] + 3);
      while (rows.size() % 4) rows.push_back(0);
    }
  }
  UINT stride = static_cast<UINT>(rows.size() / h);
  ASSERT_TRUE(SUCCEEDED(frame->WritePixels(h, stride, static_cast<UINT>(rows.size()), rows.data())));
  ASSERT_TRUE(SUCCEEDED(frame->Commit()));
  ASSERT_TRUE(SUCCEEDED(encoder->Commit()));
}

// A picture file decoded in this process: BGRA rows, bottom row first.
std::vector<uint8_t> bottom_up_bgra(const std::wstring& path, int* w, int* h) {
  com_ptr_t<IWICImagingFactory> wic;
  ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(wic.put()));
  com_ptr_t<IWICBitmapDecoder> decoder;
  com_ptr_t<IWICBitmapFrameDecode> frame;
  com_ptr_t<IWICFormatConverter> converter;
  if (FAILED(wic->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                            decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) || FAILED(wic->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeMedianCut)))
    return {};
  UINT uw = 0, uh = 0;
  converter->GetSize(&uw, &uh);
  *w = uw;
  *h = uh;
  std::vector<uint8_t> top_down(uw * uh * 4), out;
  converter->CopyPixels(nullptr, uw * 4, static_cast<UINT>(top_down.size()), top_down.data());
  for (int y = uh - 1; y >= 0; --y) out.insert(out.end(), &top_down[y * uw * 4], &top_down[y * uw * 4] + uw * 4);
  return out;
}

std::vector<uint8_t> item_pixels(viewer_view_t* view, int index) {
  g_t::lock_t l(view->lock);
  item_t* item = view->items[index];
  std::vector<uint8_t> out;
  if (!item->pixels.entry) return out;
  const auto* p = static_cast<const uint8_t*>(item->pixels.map());
  if (p) out.assign(p, p + item->full_width * item->full_height * 4);
  item->pixels.unmap();
  return out;
}

TEST(viewer_loaders, pictures_decode_nearest_the_page_first_and_keep_the_hosts_bottom_up_rows) {
  loader_run_t run("vl_pics", host_kind_t::real);
  const int w = 5, h = 3;
  std::vector<uint8_t> source;
  for (int i = 0; i < w * h; ++i)
    source.insert(source.end(), {uint8_t(i * 17), uint8_t(200 - i * 9), uint8_t(i * 5 + 40), uint8_t(255 - i * 10)});
  struct {
    const char* name;
    GUID container;
  } files[] = {{"a.png", GUID_ContainerFormatPng}, {"b.bmp", GUID_ContainerFormatBmp}, {"c.jpg", GUID_ContainerFormatJpeg},
               {"d.png", GUID_ContainerFormatPng}, {"e.bmp", GUID_ContainerFormatBmp}};
  std::vector<std::string> paths;
  for (auto& f : files) {
    paths.push_back(run.pool.files.file(f.name, ""));
    write_picture(widen(paths.back()), f.container, w, h, source);
  }
  run.start();
  run.set_items(paths);
  run.keep_one_loader();
  run.view()->set_page(2, false, false);
  loads_t loads;
  EXPECT_TRUE(run_loads(run.view(), loads, 20000, [&] { return loads.loaded == 5; }));
  run_loads(run.view(), loads, 100, [] { return false; });  // nothing more arrives

  {
    g_t::lock_t l(g_asked_lock);
    EXPECT_EQ(g_asked, (std::vector<int>{2, 1, 3, 0, 4})) << "one loader at work: the order of the decodes";
  }
  EXPECT_EQ(loads.loaded, 5);
  EXPECT_EQ(loads.spread_loaded, 2) << "only pages 2 and 3 lie on the shown spread";
  for (int i = 0; i < 5; ++i) {
    int ew = 0, eh = 0;
    std::vector<uint8_t> expected = bottom_up_bgra(widen(paths[i]), &ew, &eh);
    EXPECT_EQ(ew, w);
    EXPECT_EQ(eh, h);
    {
      g_t::lock_t l(run.view()->lock);
      item_t* item = run.view()->items[i];
      EXPECT_TRUE(item->size_known) << files[i].name;
      EXPECT_EQ(item->header.biWidth, w) << files[i].name;
      EXPECT_EQ(item->header.biHeight, h) << files[i].name;
      EXPECT_EQ(item->header.biBitCount, 32) << files[i].name;
    }
    EXPECT_EQ(item_pixels(run.view(), i), expected) << files[i].name;
  }
  // The PNG keeps the very pixels written, alpha included, the bottom row first.
  std::vector<uint8_t> bottom_up;
  for (int y = h - 1; y >= 0; --y) bottom_up.insert(bottom_up.end(), &source[y * w * 4], &source[y * w * 4] + w * 4);
  EXPECT_EQ(item_pixels(run.view(), 0), bottom_up);
}

TEST(viewer_loaders, a_picture_no_host_can_decode_is_asked_for_4_times_then_marked_failed) {
  loader_run_t run("vl_fail", host_kind_t::hostile, "minus_one");
  std::string path = run.pool.files.file("bad.png", "not a picture");
  run.start();
  run.set_items({path});
  run.view()->set_page(0, false, false);
  loads_t loads;
  EXPECT_TRUE(run_loads(run.view(), loads, 20000, [&] { return loads.loaded == 1; }));
  EXPECT_EQ(run.pool.count_of_entries("2"), 4u);
  g_t::lock_t l(run.view()->lock);
  EXPECT_TRUE(run.view()->items[0]->load_failed);
  EXPECT_FALSE(run.view()->items[0]->pixels.entry);
}

// The system gives no page-file section while this is set (a full paging file, or no room left in a
// 32-bit address space). The program's only sections are the pixel regions'.
std::atomic<bool> g_no_sections{false};
HANDLE WINAPI create_mapping_or_fail(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCWSTR);
import_wrapper_t<decltype(&::CreateFileMappingW)> create_mapping_import("kernel32.dll", "CreateFileMappingW",
                                                                        &create_mapping_or_fail);
HANDLE WINAPI create_mapping_or_fail(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD size_high,
                                     DWORD size_low, LPCWSTR name) {
  // Wine takes a null file as the paging file too; the documented form is INVALID_HANDLE_VALUE.
  if (!file) ADD_FAILURE() << "a paging-file section asked for with a null file handle";
  if (g_no_sections) {
    ::SetLastError(ERROR_COMMITMENT_LIMIT);
    return nullptr;
  }
  return create_mapping_import.real(file, security, protect, size_high, size_low, name);
}

TEST(viewer_loaders, a_decoded_picture_without_a_section_for_its_pixels_is_marked_failed_and_the_program_goes_on) {
  loader_run_t run("vl_nosec", host_kind_t::real);
  std::vector<std::string> paths = {run.pool.files.file("a.png", ""), run.pool.files.file("b.png", "")};
  for (const std::string& path : paths) write_picture(widen(path), GUID_ContainerFormatPng, 4, 4, std::vector<uint8_t>(64, 0x80));
  {
    g_t::lock_t l(g_t::cs_t::inst());
    ASSERT_TRUE(g_t::memory_mapped_file_t::inst().entries.empty()) << "a section left by an earlier test has room";
  }
  run.start();
  run.set_items(paths);
  run.keep_one_loader();
  g_no_sections = true;
  run.view()->set_page(0, false, false);
  loads_t loads;
  EXPECT_TRUE(run_loads(run.view(), loads, 20000, [&] { return loads.loaded == 2; }));
  g_no_sections = false;
  g_t::lock_t l(run.view()->lock);
  for (item_t* item : run.view()->items) {
    EXPECT_TRUE(item->load_failed);
    EXPECT_FALSE(item->pixels.entry);
  }
}

// A file the hanging plug-in takes: it sleeps without end inside GetPicture.
std::string hang_file() { return std::string("HANG") + std::string(4, '\xff') + std::string(4, '\0'); }

TEST(viewer_loaders, a_decode_past_the_time_out_ends_its_host_and_is_not_tried_again) {
  g_pool_timeout_s = 2;
  loader_run_t run("vl_hang", host_kind_t::real);
  run.pool.files.install_plugins({L"hang.spi"});
  std::string path = run.pool.files.file("x.hang", hang_file());
  run.start();
  run.set_items({path});
  run.view()->set_page(0, false, false);
  loads_t loads;
  EXPECT_TRUE(run_loads(run.view(), loads, 20000, [&] { return loads.loaded == 1; }));
  g_pool_timeout_s = 60;
  EXPECT_EQ(count_of(run.pool.files.plugin_log(L"hang.spi"), "GetPicture"), 1u);
  g_t::lock_t l(run.view()->lock);
  EXPECT_TRUE(run.view()->items[0]->load_failed);
}

TEST(viewer_loaders, a_decode_made_stale_by_unactive_marks_nothing_and_is_taken_again_after_active) {
  loader_run_t run("vl_stale", host_kind_t::real);
  run.pool.files.install_plugins({L"hang.spi"});
  std::string path = run.pool.files.file("x.hang", hang_file());
  run.start();
  // The pool never ends a host whose work has sequence number 0, a view's first: the pane has been
  // inactive once before, as it is when another pane was shown first.
  run.view()->unactive();
  run.view()->active();
  run.set_items({path});
  run.view()->set_page(0, false, false);
  ASSERT_TRUE(wait_until(30000, [&] {
    return count_of(run.pool.files.plugin_log(L"hang.spi"), "sleeping") == 1;
  }));
  run.view()->unactive();
  loads_t loads;
  EXPECT_TRUE(run_loads(run.view(), loads, 30000, [&] { return loads.loaded == 1; }));
  {
    g_t::lock_t l(run.view()->lock);
    item_t* item = run.view()->items[0];
    EXPECT_FALSE(item->pixels.entry);
    EXPECT_FALSE(item->load_failed);
    EXPECT_FALSE(item->being_loaded);
  }
  run.view()->active();
  EXPECT_TRUE(wait_until(30000, [&] {
    return count_of(run.pool.files.plugin_log(L"hang.spi"), "sleeping") == 2;
  })) << "the page on show is decoded again";
  g_t::lock_t l(run.view()->lock);
  EXPECT_TRUE(run.view()->items[0]->being_loaded);
}

}  // namespace
