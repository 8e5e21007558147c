// Helpers of the folder tree tests: a main window that records what the tree asks of it, a frame with
// its tree on that window, generated folders, and async operations run to their end. Test (UI) thread.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "navigation/address_window.h"
#include "navigation/tree_drag.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "tests/support/playlist_nodes.h"
#include "tests/support/sandbox.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/pane_host.h"

namespace g_t::test {

// One opener call: which opener, on which window, with which path text.
struct opened_t {
  std::string opener;  // "path", "filer", "viewer", "player"; "info" for a message, "menu..." for a context menu
  pane_host_t* window;
  std::wstring path;
};

// A plain frame standing in for a main window; its clones come from the same pool and record into
// the same list.
class host_t : public pane_host_t {
 public:
  explicit host_t(std::vector<opened_t>* log, int id = 0, RECT place = {100, 100, 600, 700});

  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return id; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND window, IDropTarget* target) override { ::RegisterDragDrop(window, target); }
  void set_dragging(bool) override {}
  void open_path_async(const path_t& path) override { log->push_back({"path", this, path.path.c_str()}); }
  void open_filer_path_async(path_t* path) override { log->push_back({"filer", this, path->path.c_str()}); }
  void open_viewer_path_async(path_t* path, int) override { log->push_back({"viewer", this, path->path.c_str()}); }
  void open_player_path_async(path_t* path, bool) override { log->push_back({"player", this, path->path.c_str()}); }
  void show_info(const wchar_t* text) override { log->push_back({"info", this, text}); }
  void show_item_context_menu(path_t* path, bool from_file_list) override {
    log->push_back({from_file_list ? "menu from file list" : "menu", this, path->path.c_str()});
  }
  void show_tree_item_context_menu(path_t* path) override { log->push_back({"tree menu", this, path->path.c_str()}); }
  // Shown at once: the frame counts as built.
  void add_shown_popup(HWND window) override {
    shown_popups.push_back(window);
    ::ShowWindow(window, SW_SHOWNA);
  }
  // A new window while `clones_left` allows; null after.
  pane_host_t* clone() override;
  void set_window_text(const path_t* path) override { titles.push_back(path->path.c_str()); }

  std::vector<opened_t>* log;
  int id;
  plain_main_window_t frame;
  int clones_left = 4;
  std::vector<std::unique_ptr<host_t>> clones;
  std::vector<HWND> shown_popups;
  std::vector<std::wstring> titles;  // every title the window was given
};

// For one test: the shell's change notifications reach the trees of the windows `wids` (all in use)
// and the pins through the file system's fan-out; the process's pins start empty and come back after.
class change_links_t {
 public:
  explicit change_links_t(std::vector<int> wids);
  ~change_links_t();
  change_links_t(const change_links_t&) = delete;
  change_links_t& operator=(const change_links_t&) = delete;

  std::unique_ptr<change_notify_t> notify;

 private:
  std::vector<tree_view_t::pin_t*> saved_pins_;
};

// A file-list address bar on `host` whose owner shows nothing.
std::unique_ptr<address_window_t> make_plain_bar(host_t* host);

// Takes a root that install_pl_root (tests/support/playlist_nodes.h) installed away again and releases it.
void remove_pl_root(pl_item_t* root);

// Sends a shell notification with path texts, as a program that changed the folders does.
void notify_paths(LONG event, const std::wstring& a, const std::wstring& b = L"");

// Images for the icon-box tests in a system image list: a base image (the warning icon) at `base_index`,
// image 5 (the error icon) as overlay 5, and a stand-in for the shell's shortcut icon where it has none.
// Wine's list has no overlay images and reads its overlay table back the wrong way round (it answers image
// 4 for overlay 5, the system image 5): images 4 and 5 are both the error icon, so either is drawn over
// the base. False when the list refuses a step.
bool prepare_icon_marks(IImageList* list, int* base_index);

class tree_test_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs the loop until `done` holds; false after `ms`.
  static bool run_until(const std::function<bool()>& done, DWORD ms = 20000);
  // Runs `body` as an async operation of kind 1 until it ends: "done", "failed" or "cancelled".
  std::string run_op(std::function<void()> body);
  // Lets the tree's posted work and the queued messages run.
  static void settle(DWORD ms = 50);

  // Makes the folders of `relative` (backslash-separated, below the sandbox) and returns the full path.
  std::wstring make_dirs(const std::wstring& relative);
  // The tree's path text of a file-system folder.
  std::wstring text_of(const std::wstring& dir);
  // Sets the tree's current folder to a file-system folder.
  void show(const std::wstring& dir);
  // Lists a folder open by its file-system path; the opened item.
  tree_view_t::item_t* open(const std::wstring& dir);
  // Sizes the frame's client area.
  void size_frame(int w, int h);
  // The rows shown, as "level name" texts.
  std::vector<std::wstring> rows() const;
  // The display row of the item with that name; -1 when none.
  int row_of(const std::wstring& name) const;
  // The centre of a display row's label in the view's client coordinates.
  POINT label_point(int row) const;
  // Sends a mouse message to the view at a client point.
  void mouse(UINT message, POINT p, WPARAM keys = 0);
  // Counts the items below and including `item`.
  static int count_items(tree_view_t::item_t* item);

  std::vector<opened_t> opened;
  std::unique_ptr<host_t> host;
  std::unique_ptr<tree_window_t> frame;
  tree_view_t* view = nullptr;
  std::unique_ptr<sandbox_t> box;
  std::wstring base;  // the sandbox folder, without a trailing backslash
  long contexts_left = 0;  // threads that ended without releasing their shell context, at the start
};

}  // namespace g_t::test
