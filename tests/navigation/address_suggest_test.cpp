// Suggestions for the address bar's editor on generated folders: splitting a typed text, inline
// completion and the list, stale and repeated requests, Tab, hovering and choosing a row, and a reset
// while the thread lists, and the bar's end while the thread calls into the UI thread's apartment.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"
#include "navigation/address_suggest.h"
#include "navigation/address_window.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/apartment_call.h"

namespace {

using g_t::address_suggest_t;
using g_t::address_window_t;
using g_t::path_t;

TEST(address_suggest_split, a_backslash_inside_angle_brackets_never_splits) {
  struct case_t {
    const wchar_t* text;
    const wchar_t* parent;
    const wchar_t* leaf;
  };
  for (const case_t c : {case_t{L"<Playlist>\\list\\su", L"<Playlist>\\list\\", L"su"},
                         case_t{L"<Everything>", L"", L"<Everything>"}, case_t{L"C:\\Win", L"C:\\", L"Win"},
                         case_t{L"C:\\", L"C:\\", L""}, case_t{L"abc", L"", L"abc"},
                         case_t{L"<Everything>\\<a\\b>", L"<Everything>\\", L"<a\\b>"},
                         case_t{L"<Everything>\\<a\\b>\\c", L"<Everything>\\<a\\b>\\", L"c"}}) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + ::wcslen(c.text)));
    EXPECT_EQ(address_suggest_t::get_parent_path(c.text), c.parent);
    EXPECT_EQ(address_suggest_t::get_leaf(c.text), c.leaf);
    // A listed child's leaf, found from the end, agrees with the split of its own text.
    EXPECT_STREQ(address_suggest_t::find_leaf(c.text), c.leaf);
  }
}

class address_suggest : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    bar = g_t::test::make_plain_bar(host.get());
    ::SetWindowPos(bar->hwnd(), HWND_TOP, 0, 0, 600, bar->get_height(), SWP_NOACTIVATE);
    bar->begin_edit();
    suggest = bar->suggest.get();
  }
  void TearDown() override {
    ::SetEvent(go);
    g_t::address_suggest_list_hook = nullptr;
    settle();
    bar.reset();
    ::CloseHandle(go);
    tree_test_t::TearDown();
  }
  // Holds the thread inside each listing of `parent` until `go` is set, counting those listings.
  void hold_listings(const std::wstring& parent) {
    g_t::address_suggest_list_hook = [this, parent](const wchar_t* listed) {
      if (listed != parent) return;
      ++listings;
      ::WaitForSingleObject(go, 10000);
    };
  }
  // Puts all but the last letter of `text` into the editor and types that letter at the end.
  void type(const std::wstring& text) {
    const std::wstring head = text.substr(0, text.size() - 1);
    ::SetWindowTextW(bar->editor, head.c_str());
    ::SendMessageW(bar->editor, EM_SETSEL, head.size(), head.size());
    ::SendMessageW(bar->editor, WM_CHAR, text.back(), 0);
  }
  // Waits for the thread's answer to the latest request and for its handling.
  void answered() {
    ASSERT_TRUE(run_until([&] {
      g_t::lock_t hold(suggest->lock);
      return suggest->result_text == suggest->text;
    }));
    settle();
  }
  std::wstring editor_text() const {
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(bar->editor, buffer, 1024);
    return buffer;
  }
  std::pair<DWORD, DWORD> selection() const {
    DWORD start = 0, end = 0;
    ::SendMessageW(bar->editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  std::vector<std::wstring> leaves() {
    g_t::lock_t hold(suggest->lock);
    std::vector<std::wstring> out;
    for (auto* r : suggest->suggestions) out.push_back(r->leaf);
    return out;
  }
  int rows() const { return static_cast<int>(suggest->popup->rows.size()); }

  std::unique_ptr<address_window_t> bar;
  address_suggest_t* suggest = nullptr;
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> listings{0};
};

TEST_F(address_suggest, completion_and_list_by_what_was_typed) {
  make_dirs(L"one\\Windows");
  make_dirs(L"two\\Users");
  make_dirs(L"two\\Univ");
  const std::wstring p1 = base + L"\\one\\", p2 = base + L"\\two\\";
  struct case_t {
    std::wstring typed;
    std::wstring shown;         // the editor's text after the answer
    size_t selected_from;       // the selection runs from here to the end of `shown`
    bool open;
    int rows;                   // when open
  };
  for (const case_t& c : {
           // One match: completed, the added part selected, the list closed.
           case_t{p1 + L"Win", p1 + L"Windows", (p1 + L"Win").size(), false, 0},
           // Typed letters keep their case.
           case_t{p1 + L"wIN", p1 + L"wINdows", (p1 + L"wIN").size(), false, 0},
           // The leaf is the only match already: nothing to add, the list closed.
           case_t{p1 + L"windows", p1 + L"windows", (p1 + L"windows").size(), false, 0},
           // No match.
           case_t{p1 + L"x", p1 + L"x", (p1 + L"x").size(), false, 0},
           // An empty leaf lists every child.
           case_t{p2, p2, p2.size(), true, 2},
       }) {
    SCOPED_TRACE(testing::Message() << std::string(c.typed.begin(), c.typed.end()));
    type(c.typed);
    answered();
    EXPECT_EQ(editor_text(), c.shown);
    EXPECT_EQ(selection(), std::make_pair(static_cast<DWORD>(c.selected_from), static_cast<DWORD>(c.shown.size())));
    EXPECT_EQ(suggest->is_open, c.open);
    EXPECT_EQ(suggest->popup->is_open(), c.open);
    if (c.open) {
      EXPECT_EQ(rows(), c.rows);
    }
  }

  // Two matches: the first in listing order is completed and both are listed under the leaf.
  type(p2 + L"u");
  answered();
  const std::vector<std::wstring> found = leaves();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()), (std::set<std::wstring>{L"Users", L"Univ"}));
  EXPECT_EQ(editor_text(), p2 + L"u" + found[0].substr(1));
  EXPECT_TRUE(suggest->is_open);
  EXPECT_EQ(rows(), 2);
  RECT editor, list, anchor;
  ::GetWindowRect(bar->editor, &editor);
  ::GetWindowRect(suggest->popup->hwnd(), &list);
  suggest->get_rect(&anchor);
  EXPECT_GT(anchor.left, editor.left);  // under the leaf, not under the editor's start
  EXPECT_EQ(list.left, anchor.left);
}

TEST_F(address_suggest, a_caret_before_the_end_or_a_selection_completes_nothing_but_lists) {
  make_dirs(L"two\\Users");
  make_dirs(L"two\\Univ");
  const std::wstring typed = base + L"\\two\\u";
  for (const auto& sel : {std::make_pair(0, 0), std::make_pair(2, static_cast<int>(typed.size()))}) {
    SCOPED_TRACE(sel.first);
    suggest->close();
    ::SendMessageW(bar->editor, WM_LBUTTONUP, 0, 0);  // a click: what follows is typing again
    ::SetWindowTextW(bar->editor, typed.c_str());
    ::SendMessageW(bar->editor, EM_SETSEL, sel.first, sel.second);
    answered();
    EXPECT_EQ(editor_text(), typed);
    EXPECT_TRUE(suggest->is_open);
    EXPECT_EQ(rows(), 2);
  }
}

TEST_F(address_suggest, a_text_without_backslash_filters_the_desktop_by_the_whole_text) {
  type(L"<Pla");
  answered();
  EXPECT_EQ(leaves(), std::vector<std::wstring>{L"<Playlist>"});
  EXPECT_EQ(editor_text(), L"<Playlist>");
  {
    g_t::lock_t hold(suggest->lock);
    EXPECT_EQ(suggest->parent, L"");
  }
}

TEST_F(address_suggest, letters_typed_while_the_thread_lists_give_one_more_pass_and_the_stale_answer_is_dropped) {
  make_dirs(L"fast\\abcd");
  make_dirs(L"fast\\abxy");
  const std::wstring p = base + L"\\fast\\";
  hold_listings(p);
  type(p + L"a");
  ASSERT_TRUE(run_until([&] { return listings.load() == 1; }));
  const int before = suggest->passes.load();
  type(p + L"ab");
  type(p + L"abc");
  settle();
  ::SetEvent(go);
  answered();
  EXPECT_EQ(suggest->passes.load() - before, 2);  // the held pass and one for the latest text
  EXPECT_EQ(listings.load(), 1);                  // the parent was listed once
  // The answer to "a" (two matches, a list) never showed: "abc" matches one folder, completed inline.
  EXPECT_EQ(editor_text(), p + L"abcd");
  EXPECT_FALSE(suggest->popup->is_open());
}

TEST_F(address_suggest, tab_steps_through_the_suggestions_and_wraps) {
  for (const wchar_t* name : {L"tri\\Ta", L"tri\\Tb", L"tri\\Tc"}) make_dirs(name);
  const std::wstring p = base + L"\\tri\\";
  type(p + L"T");
  answered();
  const std::vector<std::wstring> found = leaves();
  ASSERT_EQ(found.size(), 3u);
  std::vector<std::wstring> seen;
  for (int i = 0; i < 4; ++i) {
    ::SendMessageW(bar->editor, WM_CHAR, L'\t', 0);
    seen.push_back(editor_text());
    EXPECT_EQ(selection().first, editor_text().size());
  }
  EXPECT_EQ(seen, (std::vector<std::wstring>{p + found[0], p + found[1], p + found[2], p + found[0]}));
  EXPECT_EQ(suggest->popup->hover, 0);
  // A typed letter ends the stepping: the next Tab starts at the first again.
  ::SendMessageW(bar->editor, WM_CHAR, L'x', 0);
  EXPECT_EQ(bar->suggest_sel, -1);
  EXPECT_EQ(suggest->completing, 0);
}

TEST_F(address_suggest, one_suggestion_is_put_in_by_the_first_tab_only) {
  make_dirs(L"single\\Only");
  const std::wstring p = base + L"\\single\\";
  type(p);  // an empty leaf: the one child is listed, nothing completed
  answered();
  ASSERT_EQ(leaves().size(), 1u);
  for (int i = 0; i < 3; ++i) {
    ::SendMessageW(bar->editor, WM_CHAR, L'\t', 0);
    EXPECT_EQ(editor_text(), p + L"Only");
  }
}

TEST_F(address_suggest, backspace_removes_a_selected_completion_and_one_letter) {
  make_dirs(L"one\\Windows");
  const std::wstring p = base + L"\\one\\";
  type(p + L"Win");
  answered();
  ASSERT_EQ(editor_text(), p + L"Windows");
  ::SendMessageW(bar->editor, WM_KEYDOWN, VK_BACK, 0);
  ::SendMessageW(bar->editor, WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(editor_text(), p + L"Wi");
}

TEST_F(address_suggest, arrows_hover_rows_into_the_editor_and_a_click_ends_the_edit_there) {
  make_dirs(L"two\\Users");
  make_dirs(L"two\\Univ");
  const std::wstring p = base + L"\\two\\";
  type(p + L"u");
  answered();
  ASSERT_TRUE(suggest->popup->is_open());
  const std::vector<std::wstring> found = leaves();
  ASSERT_EQ(found.size(), 2u);
  for (int row : {0, 1, 0}) {
    ::SendMessageW(bar->editor, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(suggest->popup->hover, row);
    EXPECT_EQ(editor_text(), p + found[static_cast<size_t>(row)]);
  }
  // The list never takes the focus from the editor.
  EXPECT_NE(::GetFocus(), suggest->popup->hwnd());

  const std::wstring chosen = suggest->popup->rows[1]->path.path.c_str();
  suggest->popup->enter(1);
  ASSERT_TRUE(run_until([&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].opener, "filer");
  EXPECT_EQ(opened[0].path, chosen);
  EXPECT_FALSE(bar->editing);
  EXPECT_FALSE(suggest->popup->is_open());
}

TEST_F(address_suggest, a_reset_while_the_thread_lists_drops_that_listing) {
  make_dirs(L"reset\\Alpha");
  const std::wstring p = base + L"\\reset\\";
  hold_listings(p);
  type(p + L"A");
  ASSERT_TRUE(run_until([&] { return listings.load() == 1; }));
  const int before = suggest->passes.load();
  bar->reset();  // a recycled main window
  ::SetEvent(go);
  ASSERT_TRUE(run_until([&] { return suggest->passes.load() >= before + 1; }));
  settle();
  // The held listing was handed to nobody.
  EXPECT_NE(leaves(), std::vector<std::wstring>{L"Alpha"});
  EXPECT_FALSE(suggest->popup->is_open());
  // The same parent is listed again after the reset, and answers.
  bar->begin_edit();
  type(p + L"A");
  answered();
  EXPECT_EQ(listings.load(), 2);
  EXPECT_EQ(leaves(), std::vector<std::wstring>{L"Alpha"});
}

TEST_F(address_suggest, a_parent_that_vanishes_before_its_listing_offers_nothing) {
  const std::wstring gone = make_dirs(L"gone\\inner");
  g_t::address_suggest_list_hook = [&](const wchar_t*) {
    ::RemoveDirectoryW((gone).c_str());
    ::RemoveDirectoryW((base + L"\\gone").c_str());
  };
  type(base + L"\\gone\\in");
  answered();
  EXPECT_TRUE(leaves().empty());
  EXPECT_FALSE(suggest->popup->is_open());
  EXPECT_EQ(editor_text(), base + L"\\gone\\in");
}

constexpr wchar_t suggest_join_child[] = L"VELKIN_SUGGEST_JOIN_CHILD";

// Run by the test below as a program of its own: the suggestion thread sits in a call into this
// thread's apartment, which only this thread can serve, when the bar goes.
TEST_F(address_suggest, child_the_bar_goes_while_its_suggestion_thread_calls_into_the_ui_apartment) {
  if (!g_t::test::is_child_run(suggest_join_child)) GTEST_SKIP() << "started by its parent test";
  g_t::test::apartment_call_t call;
  std::atomic<HRESULT> answer{S_OK};
  std::atomic<bool> called{false};
  g_t::address_suggest_list_hook = [&](const wchar_t*) {
    if (!called.exchange(true)) answer = call.call_when_released();
  };
  suggest->update((make_dirs(L"join") + L"\\").c_str());
  ASSERT_TRUE(run_until([&] { return call.held(); }));
  call.release();
  bar.reset();  // a plain wait for the thread never serves its call: the bar's end hangs here
  EXPECT_EQ(answer, E_NOINTERFACE);
  EXPECT_EQ(call.asked(), 1);
}

TEST(address_suggest_join, the_bar_goes_while_its_suggestion_thread_sits_in_a_call_into_the_ui_threads_apartment) {
  if (g_t::test::is_child_run(suggest_join_child)) GTEST_SKIP() << "the child itself";
  DWORD code = 1;
  ASSERT_TRUE(g_t::test::run_child_tests("suggest_join", suggest_join_child,
                                         L"address_suggest.child_the_bar_goes_while_its_suggestion_thread_*", &code))
      << "the bar's end hung while its suggestion thread waited for the UI thread";
  EXPECT_EQ(code, 0u);
}

}  // namespace
