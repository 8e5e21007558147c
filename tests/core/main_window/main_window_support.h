// The main-window tests' program set up as the main program is: COM and OLE, the application window,
// the main windows' answers to it, and one window in use that stays open for the whole program (closing
// the last window in use ends the process). Test (UI) thread.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_window/main_window.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t::test {

class main_window_test_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  // The window that stays in use.
  static main_window_t* keeper;

  // Runs the UI thread's loop (which also builds spares) until `done` holds; false after `ms`.
  static bool run_until(const std::function<bool()>& done, DWORD ms = 20000);
  // Runs `body` as an async operation of kind 1 working for `w` until it ends: "done", "failed",
  // "cancelled" or "running" (still running after 20 s).
  static std::string run_op(main_window_t* w, std::function<void()> body);
  // A window in use cloned from the keeper, showing the namespace root (the new-window command's way).
  static main_window_t* new_window();
  // Closes `w` as its close box does.
  static void close(main_window_t* w) { ::SendMessageW(w->get_handle(), WM_CLOSE, 0, 0); }
  static int count_state(int state);
  static main_window_t* first_in_state(int state);
  static bool in_list(const main_window_t* w);
  // Waits until a complete spare exists and no build runs.
  static void wait_for_spare();
  // A path made from a path text; fails the test when none can be made.
  static path_t make(const std::wstring& text);
  // A list node below the keeper's own playlist node with an entry for each path; the list, held by the
  // tree. remove_list takes it out again.
  static pl_item_t* add_list(const wchar_t* name, const std::vector<path_t>& paths);
  static void remove_list(pl_item_t* list);
  // The path of a playlist entry as the keeper sees the tree.
  static path_t entry_path(pl_item_t* node);
  // Moves the cursor to the screen point and hands a mouse move to the message hooks and the window
  // under it, as the loop does.
  static void move_mouse(int x, int y);
  static RECT screen_rect(HWND window);
};

}  // namespace g_t::test
