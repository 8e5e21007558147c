// A file-list pane with its view inside a plain test frame acting as the main window, and items made by
// hand. UI thread of the test.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/memory_mapped_file.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/filelist/view/filelist_item.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/pane_host.h"

namespace g_t::test {

class filelist_host_t : public pane_host_t {
 public:
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return id; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND, IDropTarget*) override {}
  void set_dragging(bool) override {}
  IDragSourceHelper* get_drag_source_helper() const override { return drag_helper; }
  void set_focus_later(HWND window) override { focus_later = window; }

  // What the pane's commands ask of the main window, recorded.
  int get_layout() const override { return layout; }
  void change_layout(int new_layout) override { layout = new_layout, ++layout_changes; }
  void open_path_async(const path_t& path) override { opened.push_back(L"path " + std::wstring(path.path.c_str())); }
  void open_filer_path_async(path_t* path) override { opened.push_back(L"filer " + std::wstring(path->path.c_str())); }
  pane_host_t* clone() override { return clone_target; }
  void show_window() override { ++shown; }
  void search_playlist_item(pl_item_t* node) override { searched = node; }

  IDragSourceHelper* drag_helper = nullptr;  // set by the drag tests
  HWND focus_later = nullptr;                // the window last given the deferred focus
  int id = 0;
  int layout = 0, layout_changes = 0, shown = 0;
  std::vector<std::wstring> opened;  // "path " or "filer " and the path texts the window was asked to open
  pane_host_t* clone_target = nullptr;
  pl_item_t* searched = nullptr;

  plain_main_window_t frame{0, {40, 40, 1240, 900}};
};

using item_t = filelist_view_t::item_t;

// An item named `name` (its path text "C:\t\<name>"), a file unless `folder`.
item_t* make_item(const std::wstring& name, bool folder = false);

// A thumbnail region as the loaders store it: a BITMAPINFOHEADER and w x h bottom-up 32-bit pixels, the
// colour of each picture point (x, y from the top-left) given by `pixel` as 0xAARRGGBB.
template <class pixel_fn>
mmf_resource_t make_thumb(int w, int h, pixel_fn pixel) {
  mmf_resource_t region = memory_mapped_file_t::inst().alloc(40 + w * h * 4);
  auto* bytes = static_cast<uint8_t*>(region.map());
  if (!bytes) return region;
  BITMAPINFOHEADER bih = {sizeof bih, w, h, 1, 32, BI_RGB};
  memcpy(bytes, &bih, sizeof bih);
  auto* px = reinterpret_cast<uint32_t*>(bytes + 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[(h - 1 - y) * w + x] = pixel(x, y);
  region.unmap();
  return region;
}

constexpr uint32_t opaque_red = 0xFFFF0000, opaque_blue = 0xFF0000FF, opaque_green = 0xFF00FF00;

// Gives the item a w x h thumbnail as the thumbnail loader stores it, each point coloured by
// `pixel(x, y, w, h)`.
void give_thumb(item_t* item, int w, int h, uint32_t (*pixel)(int, int, int, int));
// Thumbnail colourings: all red; blue above and green below (shows which way up the picture lands);
// a gradient; a ring of colour around a transparent middle.
uint32_t all_red(int, int, int, int);
uint32_t blue_over_green(int, int y, int, int h);
uint32_t gradient(int x, int y, int w, int h);
uint32_t holed(int x, int y, int w, int h);

// The fixture folder of the screenshots, items with their information: pictures of each shape, a
// folder, a text file, a shortcut, a Japanese name and a name too long for four lines.
std::vector<item_t*> fixture_items();

// What a back buffer holds, copied through a staging texture.
capture_t read_back(ID3D11Texture2D* back_buffer);
// The view's back buffer as it is now.
capture_t back_buffer_of(filelist_view_t* view);
// Paints the whole view in its mode, without presenting, and returns the back buffer.
capture_t paint_view(filelist_view_t* view);

struct filelist_run_t {
  // Without `loaders` the view's loader threads are ended at once, so tests of other behaviours see
  // no item change that they did not make themselves.
  explicit filelist_run_t(bool loaders = false);
  ~filelist_run_t();
  filelist_view_t* view() const { return pane->view.get(); }
  // Sizes the pane so that the view, with no scroll bar shown, is `width` x `height`.
  void place_view(int width, int height);
  // Gives the view these items in this order.
  void list(std::vector<item_t*> items);
  // Fixed metrics for the formula tables: L, M, P, G and the mode (without the setters).
  void set_metrics(filelist_view_t::mode_t mode, int line, int m, int p);

  filelist_host_t host;
  std::unique_ptr<filelist_window_t> pane;
  int sort_column = -1;
  bool sort_ascending = true;
};

}  // namespace g_t::test
