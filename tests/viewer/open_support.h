// Helpers of the viewer's opening tests: generated folder trees in a sandbox, a viewer pane with
// stopped loaders, async operations run to their end, and a clean position memory. Test (UI) thread.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filesys/paths/path_t.h"
#include "tests/support/sandbox.h"
#include "tests/viewer/pages_support.h"

namespace g_t::test {

class viewer_open_test_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // "done", "failed" or "cancelled": how an operation running `body` ended.
  std::string run_op(std::function<void()> body);
  // Starts the operation and returns at its first wait; wait_op runs the loop until it ended.
  std::shared_ptr<std::string> start_op(std::function<void()> body);
  static std::string wait_op(const std::shared_ptr<std::string>& result);
  // Creates the folders and an (unreadable) picture or other file for each relative name; a name
  // ending in a backslash is a folder.
  void files(const std::vector<std::wstring>& relative);
  std::wstring full(const std::wstring& relative) const;
  g_t::path_t make(const std::wstring& relative) const;
  // The path text of the item (display names from the desktop down).
  std::wstring text_of(const std::wstring& relative) const;
  // set_path_async of `relative` in `mode`, as the viewer window asks (a new opened path).
  std::string open(const std::wstring& relative, int mode = 0);
  // The shown pages' file names, and the current one's.
  std::vector<std::wstring> pages() const;
  std::wstring current() const;
  // The view's folder and opened path, relative to the sandbox ("" for the sandbox itself).
  std::wstring shown_folder() const;
  std::wstring opened() const;
  g_t::viewer_view_t* view() const { return run->view(); }
  static void clear_memory();

  std::unique_ptr<sandbox_t> box;
  std::wstring base;  // the sandbox folder without a trailing backslash
  std::unique_ptr<pages_run_t> run;
};

}  // namespace g_t::test
