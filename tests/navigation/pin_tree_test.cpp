// Pinned folders in the trees on generated folders: one pin per text (ASCII case only), removal of
// every equal entry, pins deep below closed folders, pins whose folder is missing until its create
// event, the list following the rows' order, two main windows and the pin button.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/parked_saver.h"

namespace {

using g_t::path_t;
using g_t::tree_view_t;
using item_t = tree_view_t::item_t;
using texts_t = std::vector<std::wstring>;

g_t::saver_t::options_t idle_options() {
  return g_t::test::parked_saver_options(L"pin_tree_test");
}

g_t::saver_t& parked_link() {
  static g_t::saver_t parked(idle_options());
  return parked;
}

texts_t pin_texts() {
  g_t::lock_t pins(tree_view_t::get_pin_lock());
  texts_t out;
  for (tree_view_t::pin_t* entry : tree_view_t::get_pined_paths().entries) out.push_back(entry->text);
  return out;
}

void add_entry(const std::wstring& text) {
  g_t::lock_t pins(tree_view_t::get_pin_lock());
  tree_view_t::get_pined_paths().entries.push_back(new tree_view_t::pin_t(text));
}

std::wstring ascii_upper(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return s;
}

class pin_tree : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    links = std::make_unique<g_t::test::change_links_t>(std::vector<int>{0, 1});
    link = std::make_unique<g_t::saver_t>(idle_options());
    tree_view_t::install_pin_saver(*link);
    view->update_pin();
  }
  void TearDown() override {
    tree_view_t::install_pin_saver(parked_link());
    tree_test_t::TearDown();
    links.reset();
  }
  path_t path_of(const std::wstring& dir) {
    path_t p;
    EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, dir.c_str()));
    return p;
  }
  bool is_shown_pinned(tree_view_t* tree, const std::wstring& text) {
    for (item_t* item : tree->flat_list)
      if (item->is_pin && _wcsicmp(item->path.path.c_str(), text.c_str()) == 0) return true;
    return false;
  }

  std::unique_ptr<g_t::test::change_links_t> links;
  std::unique_ptr<g_t::saver_t> link;
};

TEST_F(pin_tree, a_text_differing_only_in_ascii_case_is_the_same_pin_and_removal_takes_every_equal_entry) {
  const std::wstring dir = make_dirs(L"case\\Folder");
  path_t pinned = path_of(dir);
  tree_view_t::add_pin_async(&pinned);
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));
  path_t shouted = pinned;
  shouted.path.assign(ascii_upper(pinned.path.c_str()).c_str());
  tree_view_t::add_pin_async(&shouted);
  EXPECT_EQ(pin_texts(), (texts_t{pinned.path.c_str()}));

  // Case beyond ASCII is not folded: these are two pins, whatever the file system thinks.
  const std::wstring umlaut = make_dirs(L"case\\\u00C4rger");
  path_t upper = path_of(umlaut);
  path_t lower = upper;
  std::wstring lowered = upper.path.c_str();
  lowered.replace(lowered.find(L'\u00C4'), 1, L"\u00E4");
  lower.path.assign(lowered.c_str());
  tree_view_t::add_pin_async(&upper);
  tree_view_t::add_pin_async(&lower);
  EXPECT_EQ(pin_texts().size(), 3u);

  add_entry(ascii_upper(pinned.path.c_str()));  // as a file written elsewhere may hold it
  ASSERT_TRUE(run_until([&] { return is_shown_pinned(view, pinned.path.c_str()); }));
  tree_view_t::remove_pin_async(pinned.path.c_str());
  EXPECT_EQ(pin_texts(), (texts_t{upper.path.c_str(), lowered}));
  EXPECT_FALSE(is_shown_pinned(view, pinned.path.c_str()));
}

TEST_F(pin_tree, a_pin_deep_below_closed_folders_is_shown_as_soon_as_it_is_pinned) {
  const std::wstring deep = make_dirs(L"deep\\a\\b\\c");
  path_t pinned = path_of(deep);
  tree_view_t::add_pin_async(&pinned);
  ASSERT_TRUE(run_until([&] { return is_shown_pinned(view, pinned.path.c_str()); }));
  item_t* item = view->find(pinned.path.c_str());
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->parent->is_open);
  EXPECT_NE(row_of(L"c"), -1);
  EXPECT_EQ(row_of(L"b"), -1);  // its closed ancestors stay out of sight
}

TEST_F(pin_tree, a_pin_whose_folder_is_missing_is_kept_hidden_and_appears_after_its_create_event_one_text_per_check) {
  const std::wstring parent = make_dirs(L"later");
  const std::wstring parent_text = text_of(parent);
  const std::wstring first = parent + L"\\first", second = parent + L"\\second";
  add_entry(parent_text + L"\\first");
  add_entry(parent_text + L"\\second");
  view->update_pin();
  EXPECT_EQ(pin_texts().size(), 2u);
  // Both are tried (on a pool thread) and found missing before the folders come.
  ASSERT_TRUE(run_until([] {
    g_t::lock_t pins(tree_view_t::get_pin_lock());
    for (tree_view_t::pin_t* entry : tree_view_t::get_pined_paths().entries)
      if (!entry->is_missing) return false;
    return true;
  }));
  EXPECT_EQ(row_of(L"first"), -1);

  ASSERT_TRUE(::CreateDirectoryW(first.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(second.c_str(), nullptr));
  g_t::test::notify_paths(SHCNE_MKDIR, first);
  ASSERT_TRUE(run_until([&] { return row_of(L"first") != -1; }));
  settle(300);
  EXPECT_EQ(row_of(L"second"), -1);  // one text per check

  g_t::test::notify_paths(SHCNE_MKDIR, second);
  ASSERT_TRUE(run_until([&] { return row_of(L"second") != -1; }));
  EXPECT_FALSE(link->is_dirty(g_t::saver_pin));  // checking is no change
}

TEST_F(pin_tree, the_pins_follow_the_order_of_the_rows_and_an_unchanged_order_marks_nothing) {
  const std::wstring a = make_dirs(L"order\\a"), b = make_dirs(L"order\\b");
  add_entry(text_of(b));
  add_entry(text_of(a));
  view->update_pin();  // the items are made in the list's order
  ASSERT_TRUE(run_until([&] { return row_of(L"a") != -1 && row_of(L"b") != -1; }));
  EXPECT_EQ(pin_texts(), (texts_t{text_of(b), text_of(a)}));
  EXPECT_FALSE(link->is_dirty(g_t::saver_pin));
  ASSERT_TRUE(open(base + L"\\order"));  // the listing puts a before b
  EXPECT_EQ(pin_texts(), (texts_t{text_of(a), text_of(b)}));
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));

  g_t::saver_t fresh(idle_options());
  tree_view_t::install_pin_saver(fresh);
  view->update_pin();
  view->update_traverse();
  EXPECT_EQ(pin_texts(), (texts_t{text_of(a), text_of(b)}));
  EXPECT_FALSE(fresh.is_dirty(g_t::saver_pin));
  tree_view_t::install_pin_saver(*link);
}

TEST_F(pin_tree, a_new_pin_shows_in_the_trees_of_two_main_windows) {
  g_t::test::host_t second_host(&opened, 1);
  g_t::tree_window_t second(&second_host, reinterpret_cast<g_t::filelist_window_t*>(1), nullptr);
  const std::wstring dir = make_dirs(L"both\\here");
  path_t pinned = path_of(dir);
  tree_view_t::add_pin_async(&pinned);
  EXPECT_TRUE(run_until([&] {
    return is_shown_pinned(view, pinned.path.c_str()) && is_shown_pinned(second.view.get(), pinned.path.c_str());
  }));
}

TEST_F(pin_tree, the_pin_button_pins_a_row_and_a_second_click_unpins_it) {
  const std::wstring dir = make_dirs(L"button\\row");
  show(dir);
  const int row = row_of(L"row");
  ASSERT_NE(row, -1);
  RECT client;
  ::GetClientRect(view->hwnd(), &client);
  const POINT pin = {client.right - view->pin_width / 2, label_point(row).y};
  const std::wstring text = text_of(dir);
  for (bool pinned : {true, false}) {
    mouse(WM_LBUTTONDOWN, pin, MK_LBUTTON);
    mouse(WM_LBUTTONUP, pin);
    ASSERT_TRUE(run_until([&] { return is_shown_pinned(view, text) == pinned; }));
    EXPECT_EQ(pin_texts().size(), pinned ? 1u : 0u);
  }
}

}  // namespace
