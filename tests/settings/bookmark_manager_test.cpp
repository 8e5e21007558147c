// The bookmark manager with a live viewer: a delete re-marks the shown pages at once and marks
// "viewer_bm.bin" for saving.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "settings/stores/config_pain_mgr.h"
#include "tests/support/parked_saver.h"
#include "tests/viewer/open_support.h"
#include "viewer/view/viewer_view.h"

namespace {

using bookmark_t = g_t::viewer_view_t::bookmark_t;

// Brings a live viewer, the static bookmark store and a saver link together, so that one delete in
// the manager pane shows in the page items and in the link's dirty flag. SetUp swaps the store's
// content into `saved`, which leaves the test an empty store, and TearDown swaps it back. The link
// is installed after the bookmarks are added, so adding them cannot be what marks it.
class bookmark_manager : public g_t::test::viewer_open_test_t {
 protected:
  void SetUp() override {
    viewer_open_test_t::SetUp();
    {
      g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
      std::swap(g_t::viewer_view_t::get_bookmarks(), saved);
    }
    g_t::view_links_t::inst().main_windows = [] {
      return std::vector<g_t::main_window_entry_t>{{0, g_t::window_in_use}};
    };
  }
  void TearDown() override {
    // Static, so it outlives the fixture, unlike the test's own `link`, which is already destroyed
    // when TearDown runs.
    static g_t::saver_t parked(options());
    g_t::viewer_view_t::install_saver_sources(parked);
    g_t::view_links_t::inst() = g_t::view_links_t();
    {
      g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
      // The store holds plain pointers, so the test's bookmarks are deleted before the clear. The
      // earlier ones wait in `saved` and are not touched.
      for (bookmark_t* b : g_t::viewer_view_t::get_bookmarks()) delete b;
      g_t::viewer_view_t::get_bookmarks().clear();
      std::swap(g_t::viewer_view_t::get_bookmarks(), saved);
    }
    viewer_open_test_t::TearDown();
  }
  static g_t::saver_t::options_t options() {
    return g_t::test::parked_saver_options(L"bookmark_manager_test");
  }
  std::wstring unique(const std::wstring& relative) const {
    g_t::path_t p = make(relative);
    return g_t::filesys_t::inst()->get_unique_path(&p);
  }

  std::vector<bookmark_t*> saved;
};

TEST_F(bookmark_manager, deleting_a_bookmark_unmarks_its_page_in_the_viewer_and_marks_the_store) {
  files({L"B\\x.png", L"B\\y.png"});
  ASSERT_EQ(open(L"B"), "done");
  g_t::viewer_view_t::add_bookmark(unique(L"B\\x.png").c_str());
  g_t::viewer_view_t::add_bookmark(unique(L"B\\y.png").c_str());
  ASSERT_TRUE(view()->items[0]->bookmarked);
  ASSERT_TRUE(view()->items[1]->bookmarked);
  g_t::saver_t link(options());
  g_t::viewer_view_t::install_saver_sources(link);

  g_t::config_pain_viewer_bm_mgr_t pane(nullptr, view()->hwnd());
  pane.on_reload();
  const int line = pane.find_line(unique(L"B\\x.png"));
  // LB_SETSEL with -1 would select all lines, and the delete would then take both bookmarks.
  ASSERT_NE(line, -1);
  ::SendMessageW(pane.th_list, LB_SETSEL, TRUE, line);
  pane.on_delete();
  EXPECT_FALSE(view()->items[0]->bookmarked);
  EXPECT_TRUE(view()->items[1]->bookmarked);
  EXPECT_TRUE(link.is_dirty(g_t::saver_viewer_bm));
}

}  // namespace
