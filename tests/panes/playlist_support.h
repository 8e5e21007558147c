// Helpers of the playlist view tests: a plain frame standing in for a main window, two panes over one
// playlist tree built by hand and installed as the file system's tree, and message pumping. Test (UI)
// thread.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filesys/playlist/pl_item_t.h"
#include "panes/playlist/playlist_window.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/pane_host.h"

namespace g_t::test {

// One opener call: which opener, on which window, with which path texts.
struct pl_opened_t {
  std::string opener;  // "player", "viewer"
  int wid;
  std::vector<std::wstring> paths;
};

class pl_host_t : public pane_host_t {
 public:
  pl_host_t(std::vector<pl_opened_t>* log, int id, RECT place);
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return id; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND, IDropTarget*) override {}
  void set_dragging(bool) override {}
  void open_player_path_async(path_t* path, bool) override;
  void open_viewer_paths_async(path_t** paths, int count) override;
  void open_player_paths_async(path_t** paths, int count, bool) override;

  std::vector<pl_opened_t>* log;
  int id;
  plain_main_window_t frame;
};

class playlist_test_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A virtual folder and an entry bound to a target (a file unless `is_folder`) appended to `parent`.
  static pl_item_t* folder(pl_item_t* parent, const wchar_t* name);
  static pl_item_t* entry(pl_item_t* parent, const wchar_t* name, bool is_folder = false);
  // Opens the node in window `wid` (and its ancestors).
  static void open_in(int wid, pl_item_t* node);
  // The pane of window `wid` (0 or 1); size_pane gives its view w x h below the tool strip.
  playlist_window_t* pane(int wid) { return panes[static_cast<size_t>(wid)].get(); }
  playlist_view_t* view(int wid) { return pane(wid)->view.get(); }
  void size_pane(int wid, int w, int h);
  void rebuild(int wid);
  // The rows of a view as "depth name" texts ("(end)" for placeholders).
  std::vector<std::wstring> rows_of(int wid);
  std::vector<std::wstring> display_of(int wid);
  // Runs the loop until `done` holds; false after `ms`.
  static bool run_until(const std::function<bool()>& done, DWORD ms = 10000);
  // Sends a mouse message to a view at a client point (with the thread's window index set).
  void mouse(int wid, UINT message, int x, int y, WPARAM keys = 0);
  // The client point in the middle of a row's name / at x in its display slot.
  POINT name_point(int wid, int row);
  // Paints the view and returns its back buffer.
  void paint(int wid);

  pl_item_t* root = nullptr;
  pl_item_t* saved_root = nullptr;
  std::vector<pl_opened_t> opened;
  std::vector<std::unique_ptr<pl_host_t>> hosts;
  std::vector<std::unique_ptr<playlist_window_t>> panes;
  const pl_item_t* playing[2] = {};
};

}  // namespace g_t::test
