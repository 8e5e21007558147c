// Viewer opening benchmark: a 24-megapixel JPEG opened in a viewer pane whose loaders decode through a
// real plug-in host, timed from set_path_async to the message that the shown spread is decoded, with a
// cold host (a new pool) and a warm one; the same file decoded in this process with WIC as the
// baseline. Then 40 six-megapixel JPEGs turned one page every 300 ms: median and worst time until the
// turned-to page's pixels are ready, with viewer_preload 10 and 1.
// Usage: viewer_open_bench. UI thread of the benchmark, with the viewer's own loader threads.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/base/app_name.h"
#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/viewer/view_support.h"
#include "tools/bench/bench_clock.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/pane/viewer_window.h"

namespace {

using g_t::com_ptr_t;
using g_t::viewer_view_t;

g_t::sandbox_t* g_pool = nullptr;
g_t::sandbox_t* bench_pool() { return g_pool; }

com_ptr_t<IWICImagingFactory> wic() {
  com_ptr_t<IWICImagingFactory> factory;
  ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put()));
  return factory;
}

// A JPEG of w x h with a gradient that depends on `seed` (JPEG size stays realistic).
bool write_jpeg(const std::wstring& path, int w, int h, int seed) {
  com_ptr_t<IWICImagingFactory> factory = wic();
  com_ptr_t<IWICStream> stream;
  com_ptr_t<IWICBitmapEncoder> encoder;
  com_ptr_t<IWICBitmapFrameEncode> frame;
  if (!factory || FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(w, h)))
    return false;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format))) return false;
  const UINT stride = (static_cast<UINT>(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> row(stride);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = static_cast<uint8_t>(x / 16 + seed * 7);
      row[x * 3 + 1] = static_cast<uint8_t>(y / 16 + seed * 13);
      row[x * 3 + 2] = static_cast<uint8_t>((x ^ y) + seed);
    }
    if (FAILED(frame->WritePixels(1, stride, stride, row.data()))) return false;
  }
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// Milliseconds to decode the file to 32-bit BGRA in this process.
double decode_in_process_ms(const std::wstring& path) {
  const double start = now_seconds();
  com_ptr_t<IWICImagingFactory> factory = wic();
  com_ptr_t<IWICBitmapDecoder> decoder;
  com_ptr_t<IWICBitmapFrameDecode> frame;
  com_ptr_t<IWICFormatConverter> converter;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                                decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeMedianCut)))
    return -1;
  UINT w = 0, h = 0;
  converter->GetSize(&w, &h);
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size()), pixels.data());
  return (now_seconds() - start) * 1000;
}

// Runs the thread's loop until `done` holds or `ms` passed; true when it held.
template <class Done>
bool pump_until(DWORD ms, Done done) {
  const DWORD start = ::GetTickCount();
  UINT_PTR timer = ::SetTimer(nullptr, 0, 5, nullptr);
  g_t::message_loop([&] { return done() || ::GetTickCount() - start > ms; });
  ::KillTimer(nullptr, timer);
  return done();
}

// Milliseconds from set_path_async of `file` until the view is told its spread is decoded.
double open_ms(g_t::test::viewer_run_t& run, const std::wstring& file) {
  g_t::path_t path;
  if (!g_t::filesys_t::inst()->make_path(path, file.c_str())) return -1;
  viewer_view_t* view = run.view();
  bool told = false;
  const double start = now_seconds();
  double at = -1;
  {
    g_t::wid_scope_t scope(0);
    g_t::a_sync(1, false) << [view, path] { view->set_path_async(path, 0, true, nullptr, 0); };
  }
  // The message is taken off the queue here, before the view handles it.
  pump_until(60000, [&] {
    MSG msg;
    if (::PeekMessageW(&msg, view->hwnd(), g_t::WM_VIEWER_SPREAD_LOADED, g_t::WM_VIEWER_SPREAD_LOADED, PM_REMOVE)) {
      at = (now_seconds() - start) * 1000;
      told = true;
      ::DispatchMessageW(&msg);
    }
    return told;
  });
  return at;
}

bool page_ready(viewer_view_t* view, int page) {
  g_t::lock_t l(view->lock);
  return page < static_cast<int>(view->items.size()) && view->items[page]->pixels.entry != nullptr;
}

// Turns through every page one per 300 ms; the times until each turned-to page's pixels were ready.
std::vector<double> turn_times(g_t::test::viewer_run_t& run) {
  viewer_view_t* view = run.view();
  std::vector<double> times;
  const int n = static_cast<int>(view->items.size());
  for (int page = 1; page < n; ++page) {
    const double start = now_seconds();
    view->set_page(page, false, false);
    double ready = -1;
    pump_until(10000, [&] {
      if (ready < 0 && page_ready(view, page)) ready = (now_seconds() - start) * 1000;
      return ready >= 0 && now_seconds() - start >= 0.3;
    });
    times.push_back(ready < 0 ? 10000 : ready);
  }
  return times;
}

void print_times(const char* label, std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  std::printf("%-40s median %7.1f ms  worst %7.1f ms  (%zu turns)\n", label, times[times.size() / 2], times.back(),
              times.size());
}

}  // namespace

int wmain() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();  // the scheduler's window
  g_t::filesys_t::inst()->susie_import_exts.set({L".jpg"});
  viewer_view_t::pool = bench_pool;

  g_t::test::pool_run_t hosts("vobench", g_t::test::host_kind_t::real);
  const std::wstring dir = g_t::without_long_prefix(hosts.files.box.dir());
  const std::wstring big_dir = dir + L"big\\", pages_dir = dir + L"pages\\";
  ::CreateDirectoryW(big_dir.c_str(), nullptr);
  ::CreateDirectoryW(pages_dir.c_str(), nullptr);
  const std::wstring big = big_dir + L"24mp.jpg";
  if (!write_jpeg(big, 6000, 4000, 1)) {
    std::printf("could not write the 24-megapixel JPEG\n");
    return 1;
  }
  for (int i = 0; i < 40; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"%03d.jpg", i);
    if (!write_jpeg(pages_dir + name, 3000, 2000, i)) {
      std::printf("could not write the page JPEGs\n");
      return 1;
    }
  }

  std::printf("24-megapixel JPEG (6000 x 4000):\n");
  double baseline = decode_in_process_ms(big);
  std::printf("  in-process WIC decode (baseline)        %7.1f ms\n", baseline);
  {
    g_pool = &hosts.start();  // no host process yet
    g_t::test::viewer_run_t run;
    std::printf("  set_path_async to spread decoded, cold  %7.1f ms\n", open_ms(run, big));
  }
  {
    g_t::test::viewer_run_t run;  // the pool's host is still running
    std::printf("  set_path_async to spread decoded, warm  %7.1f ms\n", open_ms(run, big));
  }

  std::printf("40 JPEGs of 6 megapixels (3000 x 2000), single page, one turn per 300 ms:\n");
  for (int preload : {10, 1}) {
    g_t::config_params_t::inst()->viewer_preload = preload;
    g_t::test::viewer_run_t run;
    g_t::test::set_option(run.pane.get(), g_t::page_mode_single, 1);
    open_ms(run, pages_dir + L"000.jpg");
    char label[64];
    std::snprintf(label, sizeof label, "  viewer_preload %d: page ready after turn", preload);
    print_times(label, turn_times(run));
  }
  g_pool = nullptr;
  return 0;
}
