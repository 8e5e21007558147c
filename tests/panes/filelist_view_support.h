// A file-list pane with its view inside a plain test frame acting as the main window, and items made by
// hand. UI thread of the test.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/threads/memory_mapped_file.h"
#include "panes/filelist/filelist_item.h"
#include "panes/filelist/filelist_window.h"
#include "tests/ui/widget_test_support.h"
#include "ui/widgets/pane_host.h"

namespace g_t::test {

class filelist_host_t : public pane_host_t {
 public:
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return 0; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND, IDropTarget*) override {}
  void set_dragging(bool) override {}
  IDragSourceHelper* get_drag_source_helper() const override { return drag_helper; }
  void set_focus_later(HWND window) override { focus_later = window; }
  void open_path_async(const path_t& path) override { opened.push_back(path.path.c_str()); }

  IDragSourceHelper* drag_helper = nullptr;  // set by the drag tests
  HWND focus_later = nullptr;                // the window last given the deferred focus
  std::vector<std::wstring> opened;          // the path texts the window was asked to open

  plain_main_window_t frame{0, {40, 40, 1240, 900}};
};

using item_t = filelist_view_t::item_t;

// An item named `name` (its path text "C:\t\<name>"), a file unless `folder`.
item_t* make_item(const std::wstring& name, bool folder = false);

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
