// The playlist's full search against the stand-in of the Everything tool: tree order forward, one
// question for a text repeated in other letter case, the rewrites of the text, the backward walk with
// no start, entries found by their real paths, bound folders read again on the way, and a cancel that
// keeps the hit.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/app_name.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_seams.h"
#include "tests/filesys/everything_support.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/sandbox.h"

namespace g_t::test {
namespace {

class playlist_search_test : public playlist_test_t {
 protected:
  void SetUp() override {
    playlist_test_t::SetUp();
    playlist_seams_t::inst().show_search_message = [this](pane_host_t*, bool show) {
      if (show) ++started;
      running += show ? 1 : -1;
    };
  }
  void TearDown() override {
    playlist_seams_t::inst().show_search_message = [](pane_host_t*, bool) {};
    playlist_seams_t::inst().is_search_cancelled = [](pane_host_t*) { return false; };
    playlist_test_t::TearDown();
  }
  // Runs command 5012 (forward) or 5013 (backward) with `text` in the search box until it ends. The
  // command hands the search to a worker thread: until that thread has begun, nothing runs, so the wait
  // is for this search's start as well as for its end.
  void search(const wchar_t* text, bool backward = false) {
    const int before = started;
    ::SetWindowTextW(pane(0)->get_search_edit(), text);
    {
      wid_scope_t scope(0);
      ::SendMessageW(pane(0)->hwnd(), WM_COMMAND, backward ? 5013 : 5012, MAKELPARAM(-32000, -32000));
    }
    ASSERT_TRUE(run_until([&] { return started > before && running == 0; }, 15000));
  }
  std::wstring hit() {
    lock_t l(view(0)->lock);
    return view(0)->search_hit ? view(0)->search_hit->name.c_str() : L"(none)";
  }
  void focus_on_hit() {
    playlist_view_t* v = view(0);
    v->focus_row = v->search_hit ? v->search_hit->view[0].row : -1;
  }

  std::atomic<int> started{0}, running{0};  // set on the search's worker thread
  sandbox_t box{"playlist_search"};
  everything_stand_in_t tool{without_long_prefix(box.dir())};
};

TEST_F(playlist_search_test, the_full_search_walks_forward_in_tree_order_and_asks_the_tool_once_per_text) {
  pl_item_t* a = folder(root, L"a");
  pl_item_t* closed = folder(a, L"closed");
  entry(closed, L"deep song.mp3");
  entry(a, L"first SONG.mp3");
  entry(root, L"last song.mp3");
  rebuild(0);
  view(0)->focus_row = -1;
  search(L"song");
  EXPECT_EQ(hit(), L"deep song.mp3") << "the walk opens nothing but looks into closed parts";
  EXPECT_EQ(view(0)->rows[static_cast<size_t>(view(0)->sel_start)], view(0)->search_hit);
  const std::vector<std::wstring> order = {L"first SONG.mp3", L"last song.mp3"};
  for (const std::wstring& want : order) {
    focus_on_hit();
    search(L"SoNg");
    EXPECT_EQ(hit(), want);
  }
  EXPECT_EQ(tool.queries().size(), 1u) << "the same text in other case reuses the results";
}

TEST_F(playlist_search_test, search_texts_are_rewritten_before_they_reach_the_tool) {
  struct {
    const wchar_t* typed;
    const wchar_t* sent;
    uint32_t flags;  // 4 match paths, 8 regular expression
  } cases[] = {
      {L"?x.*y", L"x.*y", 8},
      {L"a/b", L"a\\b", 4},
      {L"a\x3000" L"b", L"a b", 0},
      {L"plain", L"plain", 0},
  };
  for (const auto& c : cases) {
    std::vector<playlist_view_t::search_result_t> results;
    playlist_view_t::search_start_async_nob(results, c.typed);
    const auto queries = tool.queries();
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().text(), c.sent);
    EXPECT_EQ(queries.back().field(8), c.flags) << queries.back().text();
  }
}

TEST_F(playlist_search_test, backward_without_a_start_tests_only_the_root) {
  entry(root, L"a song.mp3");
  pl_item_t* b = entry(root, L"b song.mp3");
  rebuild(0);
  view(0)->focus_row = -1;
  search(L"song", true);
  EXPECT_EQ(hit(), L"(none)");
  search(L"Playlist", true);
  EXPECT_EQ(hit(), L"<Playlist>");
  // From an entry backward the one before it comes first.
  view(0)->focus_row = b->view[0].row;
  search(L"SONG", true);
  EXPECT_EQ(hit(), L"a song.mp3");
}

TEST_F(playlist_search_test, an_entry_is_found_by_its_real_path_among_the_tools_results) {
  const std::wstring dir = without_long_prefix(box.dir());
  HANDLE f = ::CreateFileW((dir + L"track.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(f);
  auto* node = new pl_item_t();
  ASSERT_TRUE(filesys_t::inst()->make_path(node->path, (dir + L"track.mp3").c_str()));
  node->is_path_assign = 1;
  node->name.assign(L"renamed entry");
  node->unique_name.assign(L"renamed entry");
  root->add_child(node);
  rebuild(0);
  std::string folder(dir.begin(), dir.end() - 1);  // the sandbox path is ASCII
  tool.configure("when\tmusic track\nitem\t0\t" + folder + "\ttrack.mp3\n");
  view(0)->focus_row = -1;
  search(L"music track");
  EXPECT_EQ(hit(), L"renamed entry");
}

TEST_F(playlist_search_test, a_bound_folder_holding_a_result_is_read_again_on_the_way) {
  const std::wstring dir = without_long_prefix(box.dir()) + L"music";
  ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr));
  HANDLE f = ::CreateFileW((dir + L"\\hidden track.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
  ::CloseHandle(f);
  auto* node = new pl_item_t();
  ASSERT_TRUE(filesys_t::inst()->make_path(node->path, dir.c_str()));
  node->is_path_assign = 1;
  node->name.assign(L"music");
  node->unique_name.assign(L"music");
  root->add_child(node);
  rebuild(0);
  ASSERT_EQ(node->children_size(), 1) << "nothing read yet: only the end mark";
  tool.configure("when\thidden\nitem\t0\t" + std::string(dir.begin(), dir.end()) + "\thidden track.mp3\n");
  view(0)->focus_row = -1;
  search(L"hidden");
  EXPECT_EQ(hit(), L"hidden track.mp3");
}

TEST_F(playlist_search_test, a_cancelled_search_ends_and_keeps_the_hit_it_had) {
  entry(root, L"one song.mp3");
  for (int i = 0; i < 5; ++i) entry(root, (L"filler " + std::to_wstring(i)).c_str());
  rebuild(0);
  view(0)->focus_row = -1;
  search(L"song");
  ASSERT_EQ(hit(), L"one song.mp3");
  int asked = 0;
  playlist_seams_t::inst().is_search_cancelled = [&](pane_host_t*) { return ++asked >= 2; };
  focus_on_hit();
  search(L"song");
  EXPECT_EQ(asked, 2) << "cancelled after the second child";
  EXPECT_EQ(hit(), L"one song.mp3");
}

}  // namespace
}  // namespace g_t::test
