// The filter profile editor over the system's DirectShow categories (with a test filter registered in
// two of them) and the default-profile page: listing, adding, saving, loading and deleting profiles,
// what reaches the players' menus and "ds_filters.ini", and the default page's selection and commit.
#include <gtest/gtest.h>
#include <windows.h>
#include <dshow.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/com_ptr.h"
#include "settings/player/config_pain_def_ds_filter.h"
#include "settings/player/config_pain_ds_filter.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_pain_player_def_ds_filter_t;
using g_t::config_pain_player_ds_filter_t;
using g_t::ds_filter_t;
using names_t = std::vector<std::wstring>;

// Works both pages through their controls, with typed names, list selections and button messages,
// and reads the outcome from the list boxes, the settings' profiles and the count of menu rebuilds
// in `told`. The pages share the profiles in the settings: the editor changes them, and the
// default page lists their names after two fixed entries. Profiles and the test filter must be in
// place before the window opens, because the pages fill their lists when they are made. The
// fixture sets the existing profiles aside and returns them at the end.
constexpr int def_page = 15, editor_page = 16;
// Positions in the category combo box, where 0 is "all filters". A row is therefore one more than
// its index in category_table(): row 8 is element 7.
constexpr int transmit_row = 8, device_control_row = 9, memory_allocator_row = 15;
const wchar_t test_filter[] = L"velkin test filter";
// A class id of the test's own for the registered test filter.
constexpr CLSID test_filter_clsid = {0x5e1c1a77, 0x2b1d, 0x4c1e, {0x9a, 0x6f, 0x71, 0x0e, 0x3d, 0x42, 0x8b, 0x66}};

// Registers the test filter under two categories for the life of the object.
class registered_test_filter_t {
 public:
  registered_test_filter_t() {
    g_t::test::init_com();
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor. A failure leaves mapper_ null, which the constructor and the destructor
    // both check.
    EXPECT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                             mapper_.put_void())));
    if (!mapper_) return;
    REGFILTER2 record = {};
    record.dwVersion = 1;
    // With this merit the graph builder does not pick the filter by itself, yet it is still listed
    // under its categories.
    record.dwMerit = MERIT_DO_NOT_USE;
    for (int row : {transmit_row, device_control_row}) {
      const GUID& category = config_pain_player_ds_filter_t::category_table()[row - 1].first;
      EXPECT_TRUE(SUCCEEDED(mapper_->RegisterFilter(test_filter_clsid, test_filter, nullptr, &category, nullptr, &record)));
    }
  }
  // The registration lives in the system's registry and would outlast the test program, so the
  // same two categories are cleared here.
  ~registered_test_filter_t() {
    if (!mapper_) return;
    for (int row : {transmit_row, device_control_row})
      mapper_->UnregisterFilter(&config_pain_player_ds_filter_t::category_table()[row - 1].first, nullptr,
                                test_filter_clsid);
  }

 private:
  g_t::com_ptr_t<IFilterMapper2> mapper_;
};

class ds_filter_panes_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    saved_profiles = std::move(settings()->ds_filters);
    // A moved-from vector has no specified content, so it is emptied explicitly.
    settings()->ds_filters.clear();
    saved_name = settings()->player_ds_filter;
    saved_flag = settings()->player_ds_filter_take_over;
  }
  void TearDown() override {
    settings_window_test_t::TearDown();
    // Comes after the base teardown, so that profiles stored while a window closes are replaced by
    // the saved ones before write().
    settings()->ds_filters = std::move(saved_profiles);
    settings()->player_ds_filter = saved_name;
    settings()->player_ds_filter_take_over = saved_flag;
    settings()->write();
  }
  static void given_profile(const wchar_t* name, names_t filters) {
    settings()->ds_filters.push_back(std::make_unique<ds_filter_t>(ds_filter_t{name, std::move(filters)}));
  }
  // Copies the profiles out of their pointers, so that tests compare names and filters and not
  // addresses. The parameter lets the same check run on settings read anew from the files.
  static std::vector<ds_filter_t> profiles(const g_t::config_params_t& c) {
    std::vector<ds_filter_t> list;
    for (const auto& f : c.ds_filters) list.push_back(*f);
    return list;
  }
  static names_t list_box(HWND list) {
    names_t names;
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the extra
      // character. The resize to the returned length drops it again.
      std::wstring text(static_cast<size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      text.resize(static_cast<size_t>(::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
      names.push_back(text);
    }
    return names;
  }
  static names_t combo_list(HWND combo) {
    names_t names;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  }
  // Sends the page what a click on the button sends, and returns the page's answer.
  static LRESULT press(config_pain_player_ds_filter_t* pane, int id) {
    return ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(pane->hwnd(), id)));
  }
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand; without it the filter list would keep the previous category.
  static void choose_category(config_pain_player_ds_filter_t* pane, int position) {
    ::SendMessageW(pane->categ_combo, CB_SETCURSEL, position, 0);
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(config_pain_player_ds_filter_t::category_id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(pane->categ_combo));
  }
  static void type_name(config_pain_player_ds_filter_t* pane, const wchar_t* name) {
    ::SetWindowTextW(pane->combo, name);
  }
  static void pick(HWND list, const std::wstring& text) {
    // Starting at -1 searches from the top. The match covers the whole text but ignores case.
    const LRESULT at = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // Ends this helper only; the calling test goes on after the failure is recorded.
    ASSERT_NE(at, LB_ERR) << testing::PrintToString(text);
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  config_pain_player_ds_filter_t* open_editor() {
    window = open();
    return pane_of<config_pain_player_ds_filter_t>(window, editor_page);
  }

  g_t::config_window_t* window = nullptr;
  std::vector<std::unique_ptr<ds_filter_t>> saved_profiles;
  std::wstring saved_name;
  int saved_flag = 1;
};

TEST_F(ds_filter_panes_test, all_filters_lists_every_member_of_the_24_categories_sorted_with_duplicates) {
  registered_test_filter_t registered;
  config_pain_player_ds_filter_t* pane = open_editor();
  const names_t all = list_box(pane->all_filters);
  // The 24 categories and the "all filters" entry in front of them.
  ASSERT_EQ(::SendMessageW(pane->categ_combo, CB_GETCOUNT, 0, 0), 25);
  EXPECT_EQ(combo_list(pane->categ_combo).front(), L"all filters");
  EXPECT_EQ(combo_list(pane->categ_combo)[memory_allocator_row], L"memory allocator");
  // Neighbours may compare equal, because a filter in two categories is listed twice. The order is
  // that of lstrcmpiW, which ignores case.
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(::lstrcmpiW(all[i - 1].c_str(), all[i].c_str()), 0) << testing::PrintToString(all[i]);
  // The filter was registered under two categories, and "all filters" does not merge the two.
  EXPECT_EQ(std::count(all.begin(), all.end(), std::wstring(test_filter)), 2) << "listed once per category";

  names_t rows;
  for (int position = 1; position <= 24; ++position) {
    choose_category(pane, position);
    const names_t row = list_box(pane->all_filters);
    if (position == memory_allocator_row) {
      EXPECT_TRUE(row.empty()) << "memory allocator lists nothing";
    }
    if (position == transmit_row || position == device_control_row) {
      EXPECT_NE(std::find(row.begin(), row.end(), std::wstring(test_filter)), row.end()) << position;
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  // The rows come category by category, so both lists are brought into one plain order first.
  // Duplicates stay in, which means the comparison covers how often a name occurs as well as which
  // names there are.
  names_t sorted_all = all;
  std::sort(sorted_all.begin(), sorted_all.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(sorted_all, rows) << "all filters holds exactly the members of the 24 rows";
}

TEST_F(ds_filter_panes_test, adding_a_name_present_in_another_case_does_nothing_and_remove_takes_the_selected) {
  registered_test_filter_t registered;
  // The profile's filter differs from the registered one in case alone, so the add below meets a
  // name that is already there.
  given_profile(L"upper", {L"VELKIN TEST FILTER"});
  config_pain_player_ds_filter_t* pane = open_editor();
  // The profile is stored as "upper", so this load also depends on profile names matching in any
  // case.
  type_name(pane, L"UPPER");
  press(pane, config_pain_player_ds_filter_t::load_id);
  ASSERT_EQ(list_box(pane->filters), (names_t{L"VELKIN TEST FILTER"}));
  pick(pane->all_filters, test_filter);
  EXPECT_EQ(press(pane, config_pain_player_ds_filter_t::add_id), 0);
  EXPECT_EQ(list_box(pane->filters), (names_t{L"VELKIN TEST FILTER"}));
  ::SendMessageW(pane->filters, LB_SETCURSEL, 0, 0);
  press(pane, config_pain_player_ds_filter_t::remove_id);
  // The selection in all_filters still stands from the pick above. The same press that did nothing
  // before now adds the filter, in its registered spelling.
  press(pane, config_pain_player_ds_filter_t::add_id);
  EXPECT_EQ(list_box(pane->filters), (names_t{test_filter}));
}

TEST_F(ds_filter_panes_test, save_replaces_a_profile_named_in_another_case_and_rebuilds_the_player_menus) {
  given_profile(L"prof", {L"a"});
  given_profile(L"other", {L"b"});
  config_pain_player_ds_filter_t* pane = open_editor();
  // The names stand in stored order, not sorted: "prof" comes before "other".
  EXPECT_EQ(combo_list(pane->combo), (names_t{L"prof", L"other"}));
  ::SendMessageW(pane->filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x"));
  ::SendMessageW(pane->filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"y"));
  type_name(pane, L"Prof");
  press(pane, config_pain_player_ds_filter_t::save_id);
  // The profile keeps its place and its old spelling "prof"; just its filters change, from a to x
  // and y.
  EXPECT_EQ(profiles(*settings()), (std::vector<ds_filter_t>{{L"prof", {L"x", L"y"}}, {L"other", {L"b"}}}));
  EXPECT_EQ(combo_list(pane->combo), (names_t{L"prof", L"other"})) << "no second name";
  EXPECT_EQ(told.ds_filter_menu_updates, 1);

  ::SendMessageW(pane->filters, LB_RESETCONTENT, 0, 0);
  type_name(pane, L"");
  press(pane, config_pain_player_ds_filter_t::save_id);
  // Nothing refuses an empty name: it matches neither existing profile, so it becomes the third.
  EXPECT_EQ(profiles(*settings()).back(), (ds_filter_t{L"", {}})) << "an empty name and list make a profile too";
  EXPECT_EQ(combo_list(pane->combo).size(), 3u);
  EXPECT_EQ(told.ds_filter_menu_updates, 2);
}

TEST_F(ds_filter_panes_test, load_and_delete_of_an_unknown_name_change_nothing_and_a_delete_rebuilds_the_menus) {
  given_profile(L"first", {L"a"});
  given_profile(L"second", {L"b", L"c"});
  config_pain_player_ds_filter_t* pane = open_editor();
  ::SendMessageW(pane->filters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"kept"));
  type_name(pane, L"unknown");
  press(pane, config_pain_player_ds_filter_t::load_id);
  press(pane, config_pain_player_ds_filter_t::delete_id);
  // The load of an unknown name leaves the list as it was and does not clear it first.
  EXPECT_EQ(list_box(pane->filters), (names_t{L"kept"}));
  EXPECT_EQ(profiles(*settings()).size(), 2u);
  EXPECT_EQ(combo_list(pane->combo), (names_t{L"first", L"second"}));
  // A delete that finds no profile does not rebuild the menus either.
  EXPECT_EQ(told.ds_filter_menu_updates, 0);

  type_name(pane, L"SECOND");
  press(pane, config_pain_player_ds_filter_t::load_id);
  // A load replaces the list, so "kept" is gone.
  EXPECT_EQ(list_box(pane->filters), (names_t{L"b", L"c"}));
  // Typed, not picked from the list: the profile and its entry go, and the menus follow at once.
  type_name(pane, L"FIRST");
  press(pane, config_pain_player_ds_filter_t::delete_id);
  EXPECT_EQ(profiles(*settings()), (std::vector<ds_filter_t>{{L"second", {L"b", L"c"}}}));
  EXPECT_EQ(combo_list(pane->combo), (names_t{L"second"}));
  EXPECT_EQ(told.ds_filter_menu_updates, 1);

  delete window;
  // Reads the files again into a second settings object. The window is deleted first, so the check
  // covers what is on disk after closing.
  g_t::config_params_t reread(settings()->dir());
  EXPECT_EQ(profiles(reread), (std::vector<ds_filter_t>{{L"second", {L"b", L"c"}}})) << "ds_filters.ini after closing";
}

TEST_F(ds_filter_panes_test, the_default_page_selects_by_flag_and_name_and_its_commit_follows_the_selection) {
  given_profile(L"video", {L"a"});
  given_profile(L"audio", {});
  told.ds_filter_in_use_name = L"audio";
  // `shown` is a position in the combo box: 0 take-over, 1 none, 2 video, 3 audio. "NONE" and
  // "VIDEO" are found in any case, and the commit stores the spelling of the list.
  struct case_t {
    const wchar_t* stored;
    int take_over;
    int shown;
    const wchar_t* committed;
    int committed_flag;
  } cases[] = {
      {L"video", 1, 0, L"audio", 1},     // take-over stores the profile the owner's player uses
      {L"missing", 0, 0, L"audio", 1},   // an unknown name falls back to take-over, and the commit sets the flag
      {L"NONE", 0, 1, L"none", 0},
      {L"VIDEO", 0, 2, L"video", 0},
  };
  for (const case_t& c : cases) {
    // Set before the window opens, because the page makes its first selection from these two
    // values.
    settings()->player_ds_filter = c.stored;
    settings()->player_ds_filter_take_over = c.take_over;
    window = open();
    auto* pane = pane_of<config_pain_player_def_ds_filter_t>(window, def_page);
    EXPECT_EQ(combo_list(pane->combo), (names_t{L"前回終了時を受け継ぐ", L"none", L"video", L"audio"}));
    EXPECT_EQ(::SendMessageW(pane->combo, CB_GETCURSEL, 0, 0), c.shown) << testing::PrintToString(c.stored);
    ::SendMessageW(pane->hwnd(), g_t::pane_commit_message, 0, 0);
    EXPECT_EQ(settings()->player_ds_filter, c.committed) << testing::PrintToString(c.stored);
    EXPECT_EQ(settings()->player_ds_filter_take_over, c.committed_flag) << testing::PrintToString(c.stored);
    delete window;
  }
}

TEST_F(ds_filter_panes_test, the_default_page_offers_what_the_editor_saved_when_it_is_shown_again) {
  window = open();
  auto* editor = pane_of<config_pain_player_ds_filter_t>(window, editor_page);
  auto* def = pane_of<config_pain_player_def_ds_filter_t>(window, def_page);
  select(window->tree, window->page_items[editor_page]);
  type_name(editor, L"fresh");
  press(editor, config_pain_player_ds_filter_t::save_id);
  // Two entries are take-over and "none": the save has reached the settings, but this page has not
  // read them again.
  EXPECT_EQ(combo_list(def->combo).size(), 2u) << "not before the page is shown";
  // Selecting the page in the tree shows it, and that is when its list is filled anew.
  select(window->tree, window->page_items[def_page]);
  EXPECT_EQ(combo_list(def->combo), (names_t{L"前回終了時を受け継ぐ", L"none", L"fresh"}));
}

TEST_F(ds_filter_panes_test, screenshot_of_the_editor_page) {
  registered_test_filter_t registered;
  given_profile(L"video", {L"velkin test filter"});
  window = open();
  ::SendMessageW(window->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(window->group_items[4]));
  select(window->tree, window->page_items[editor_page]);
  auto* pane = pane_of<config_pain_player_ds_filter_t>(window, editor_page);
  type_name(pane, L"video");
  press(pane, config_pain_player_ds_filter_t::load_id);
  ::SetForegroundWindow(window->hwnd());
  // Gives the window time to handle its paint messages before the picture is taken.
  g_t::test::pump_messages(300);
  g_t::test::capture_t shot = g_t::test::capture_window(window->hwnd());
  // The check covers the writing of the file; what the picture shows is not compared with
  // anything.
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"ds_filter_editor_test.bmp"));
}

}  // namespace
