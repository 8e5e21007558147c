// File-list view benchmark: a generated folder of 10,000 items (pictures of four shapes, icons, names
// and details) in a 1280 x 960 view, scrolled one position per frame from top to bottom in icon mode
// (size 128), list mode and report mode. A frame is the scroll, the paint, Present and the wait for the
// GPU to finish. Prints the median, 95th percentile and worst frame per mode and the icon-to-report
// ratio. Under software rendering a pass over every position of report mode takes long: `every` N > 1
// times only every Nth position, each still one position on from the one before, which is painted
// untimed. Usage: filelist_bench [items [every]]. UI thread.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "panes/filelist/pane/filelist_window.h"
#include "tests/panes/filelist_view_support.h"
#include "tools/bench/bench_clock.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"
#include "ui/widgets/controls/scrollbar.h"

namespace {

using g_t::filelist_view_t;
using item_t = filelist_view_t::item_t;

struct stats_t {
  double median, p95, worst;
};

stats_t stats_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

// Generated items: every fourth a picture (square, landscape, portrait, wide), the others files and
// folders with their system icons; every item has its details.
std::vector<item_t*> make_items(int n) {
  static const int shapes[4][2] = {{256, 256}, {256, 170}, {170, 256}, {256, 96}};
  std::vector<item_t*> items;
  for (int i = 0; i < n; ++i) {
    const bool folder = i % 17 == 0;
    const std::wstring name = folder ? L"folder " + std::to_wstring(i)
                                     : L"generated picture number " + std::to_wstring(i) + (i % 4 ? L".txt" : L".jpg");
    item_t* it = g_t::test::make_item(name, folder);
    it->fast_icon_index = g_t::filesys_t::inst()->load_icon_idx_fast(&it->path);
    if (i % 4 == 0) {
      const int w = shapes[(i / 4) % 4][0], h = shapes[(i / 4) % 4][1];
      it->thumb = g_t::test::make_thumb(w, h, [i](int x, int y) {
        return 0xFF000000u | ((x + i) & 255) << 16 | (y & 255) << 8 | ((i * 7) & 255);
      });
      it->thumb_loaded_size = 256;
      it->thumb_is_new = 1;
      it->thumb_w = w;
      it->thumb_h = h;
    }
    it->created = it->written = 133546001400000000ULL + i * 600000000ULL;
    it->size = 1000ULL * i;
    it->type_name.assign(folder ? L"File folder" : L"Generated file");
    it->info_done = 1;
    items.push_back(it);
  }
  return items;
}

// Milliseconds to take and give back the back buffer's device context once more after a frame, as the
// GDI pass and the copy to the window under Wine each do: what one take fewer per frame would save.
double dc_take_ms(filelist_view_t* view) {
  g_t::com_ptr_t<IDXGISurface1> surface;
  if (FAILED(view->swap_chain->GetBuffer(0, __uuidof(IDXGISurface1), surface.put_void()))) return -1;
  const double t0 = now_seconds();
  HDC dc = nullptr;
  if (FAILED(surface->GetDC(FALSE, &dc))) return -1;
  surface->ReleaseDC(nullptr);
  return (now_seconds() - t0) * 1e3;
}

// Waits until the GPU has done what was submitted.
void wait_for_gpu() {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
  g_t::com_ptr_t<ID3D11Query> query;
  if (FAILED(dx->dev->CreateQuery(&desc, query.put()))) return;
  dx->dc->End(query.get());
  BOOL done = FALSE;
  while (dx->dc->GetData(query.get(), &done, sizeof done, 0) == S_FALSE) ::SwitchToThread();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int n = argc > 1 ? std::max(100, _wtoi(argv[1])) : 10000;
  const int every = argc > 2 ? std::max(1, _wtoi(argv[2])) : 1;
  g_t::test::filelist_run_t run;
  run.place_view(1280, 960);
  filelist_view_t* view = run.view();
  view->set_thumb_size(128);
  run.list(make_items(n));
  const struct {
    filelist_view_t::mode_t mode;
    const char* name;
  } modes[] = {{filelist_view_t::icon_mode, "icon (128)"},
               {filelist_view_t::list_mode, "list"},
               {filelist_view_t::report_mode, "report"}};
  if (every > 1) std::printf("one position in %d timed, each one on from an untimed frame\n", every);
  double icon_median = 0, report_median = 0;
  for (const auto& m : modes) {
    if (m.mode == filelist_view_t::icon_mode) view->set_thumb_size(128);
    else view->set_mode(m.mode);
    run.place_view(1280, 960);
    g_t::scrollbar_t* bar = m.mode == filelist_view_t::list_mode ? view->h_bar() : view->v_bar();
    bar->set_pos(0, true);
    double drawn = 0;  // when the last frame's drawing ended and its showing began
    auto frame = [&](int position) {
      bar->set_pos(position, true);
      // paint_all, its drawing and its showing apart.
      const RECT client = {0, 0, view->list_item_width, view->client_height};
      switch (m.mode) {
        case filelist_view_t::icon_mode: view->on_paint_icon_mode(client); break;
        case filelist_view_t::list_mode: view->on_paint_list_mode(client); break;
        case filelist_view_t::report_mode: view->on_paint_report_mode(client); break;
      }
      drawn = now_seconds();
      g_t::present_view(view->swap_chain.get(), view->hwnd());
      wait_for_gpu();
      // The paint requests the scroll raised are drawn already; drop them.
      ::ValidateRect(view->hwnd(), nullptr);
    };
    std::vector<double> frames, shows, takes;
    for (int position = 0; position < bar->size; position += every) {
      if (every > 1 && position > 0) frame(position - 1);
      const double t0 = now_seconds();
      frame(position);
      const double t1 = now_seconds();
      frames.push_back(t1 - t0);
      shows.push_back(t1 - drawn);
      if (position % (every * 10) == 0) takes.push_back(dc_take_ms(view));
    }
    const stats_t s = stats_of(frames);
    std::printf("%-10s %5zu frames: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms; showing the drawn frame: "
                "median %.2f ms; one more DC take of the back buffer after a frame: median %.2f ms\n",
                m.name, frames.size(), s.median * 1e3, s.p95 * 1e3, s.worst * 1e3, stats_of(shows).median * 1e3,
                stats_of(takes).median);
    if (m.mode == filelist_view_t::icon_mode) icon_median = s.median;
    if (m.mode == filelist_view_t::report_mode) report_median = s.median;
  }
  if (report_median > 0) std::printf("icon to report (medians): %.2f\n", icon_median / report_median);
  return 0;
}
