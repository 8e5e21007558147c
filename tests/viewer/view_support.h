// A viewer pane with its view inside a plain test frame, acting as the main window; the view's thread
// count and back buffer for the checks. UI thread of the test.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/widget_test_support.h"
#include "ui/widgets/pane_host.h"
#include "viewer/pane/viewer_window.h"

namespace g_t::test {

class view_host_t : public g_t::pane_host_t {
 public:
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return 0; }
  int get_dpi() const override { return 96; }
  void add_main_item(g_t::popupmenu_t*) override {}
  void add_mode_item(g_t::popupmenu_t*) override {}
  void register_drag_drop(HWND, IDropTarget*) override {}
  void set_dragging(bool) override {}
  bool is_handling_key_repeat() const override { return key_repeat; }
  int get_layout() const override { return layout; }
  bool is_in_size_move() const override { return size_move; }
  void get_edge_panel_widths(int* left, int* right) const override {
    *left = left_panel;
    *right = right_panel;
  }

  bool key_repeat = false;
  bool size_move = false;  // the frame is being dragged
  int layout = 0;
  int left_panel = 0, right_panel = 0;

  plain_main_window_t frame{0, {40, 40, 1240, 800}};
};

// The pane and its view, the view placed at `width` x `height` in the frame.
struct viewer_run_t {
  viewer_run_t();
  ~viewer_run_t();
  void place_view(int width, int height);
  g_t::viewer_view_t* view() const { return pane->view.get(); }

  view_host_t host;
  std::unique_ptr<g_t::viewer_window_t> pane;
};

// Sets the pane's menu check and the strip's button of command `id` at once, without running the
// command.
void set_option(g_t::viewer_window_t* pane, int id, int state);
// Fit to window with the zoom slider at `pos` of its ten window-zoom levels, or fit off at `pos` of
// the nine image-zoom levels.
void set_zoom(g_t::viewer_window_t* pane, bool fit, int pos);

// Threads of this process now.
int thread_count();

// The swap chain's back buffer, BGRA bytes, top row first.
std::vector<uint8_t> read_back_buffer(g_t::viewer_view_t* view, int* width, int* height);

}  // namespace g_t::test
