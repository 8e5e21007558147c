// Helpers of the playlist refresh, window and shell-change tests: a scheduler window for async
// operations, a message pump with a time limit, a playlist tree of the test's own in the process's
// file system, folders of files, and a recorder of what the main windows and panes are told.
// Test (UI) thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// Makes this thread's window for the async operations' scheduler messages (once per process).
void use_test_scheduler();
// Handles messages until `done` holds (asked every 10 ms); false after `limit_ms`.
bool pump_until(const std::function<bool()>& done, DWORD limit_ms = 15000);
void pump_for(DWORD ms);
// Runs `body` as an async operation (kind 1) and pumps until every operation has ended.
bool run_async(std::function<void()> body);

// The process's file system with a new "<Playlist>" root of the test's own; the root and whatever the
// test queued are released at the end.
class test_tree_t {
 public:
  test_tree_t();
  ~test_tree_t();
  test_tree_t(const test_tree_t&) = delete;
  test_tree_t& operator=(const test_tree_t&) = delete;

  filesys_t* fs = filesys_t::inst();
  pl_item_t* root = nullptr;
};

// A node assigned to the item of a file-system path (resolved by the file system), appended to `parent`.
pl_item_t* add_assigned(pl_item_t* parent, const std::wstring& fs_path);
// The unique names of a node's children (placeholders left out), in list order.
std::vector<std::wstring> child_names(pl_item_t* node);
pl_item_t* find_named(pl_item_t* node, const wchar_t* unique_name);

// Creates each file (with a little content) and folder ("name\") below `dir`.
void make_items(const std::wstring& dir, const std::vector<std::wstring>& names);

// What the main windows and their panes were told, one line per call: "<receiver> w<g_wid>", with
// "+tree" when the tree's lock and "+fs" when the file system's lock was held during the call.
class view_recorder_t {
 public:
  // Registers a recorder for every receiver, over the given main window list.
  explicit view_recorder_t(std::vector<main_window_entry_t> windows = {{0, window_in_use}});
  ~view_recorder_t();  // every receiver empty again
  view_recorder_t(const view_recorder_t&) = delete;
  view_recorder_t& operator=(const view_recorder_t&) = delete;

  std::vector<std::string> calls;
  std::vector<change_notify_t::cn_event_t> events;  // copies handed to the file list (lists not kept)
  CRITICAL_SECTION tree_lock[MAX_WINDOW][side_count];

  size_t count(const std::string& prefix) const;
  void add(const std::string& what);
};

}  // namespace g_t::test
