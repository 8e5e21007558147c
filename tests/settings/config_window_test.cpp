// The settings window's frame: its tree and panes, where it goes, the order of commits on a page switch
// and on OK, and the texts no language replaces.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "settings/frame/config_pages.h"
#include "settings/general/config_pain_dpi.h"
#include "tests/settings/settings_test_support.h"
#include "ui/device/language.h"

namespace {

using g_t::config_window_t;

class config_window_test : public g_t::test::settings_window_test_t {};

std::wstring class_of(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

TEST(config_window_place, the_window_is_centred_on_its_owner_without_being_kept_on_screen) {
  struct case_t {
    RECT owner;
    POINT expected;
  };
  const case_t cases[] = {
      {{0, 0, 400, 300}, {-200, -150}},      // smaller than the window: up and left of the owner
      {{100, 100, 1100, 900}, {200, 200}},   // larger
      {{0, 0, 801, 601}, {0, 0}},            // odd halves truncate
      {{0, 0, 799, 599}, {0, 0}},            // toward zero, also below zero
      {{-1000, 50, -200, 650}, {-1000, 50}},  // on a monitor left of the primary one
  };
  for (const case_t& c : cases) {
    POINT at = config_window_t::centred_on(c.owner);
    EXPECT_EQ(at.x, c.expected.x) << c.owner.left << "," << c.owner.top;
    EXPECT_EQ(at.y, c.expected.y) << c.owner.left << "," << c.owner.top;
  }
}

TEST_F(config_window_test, the_window_shows_seven_collapsed_groups_and_a_hidden_pane_per_page) {
  config_window_t* window = open();
  EXPECT_EQ(config_window_t::current(), window);
  EXPECT_EQ(class_of(window->hwnd()), L"config_window_t");
  EXPECT_EQ(window_text(window->hwnd()), L"config");
  EXPECT_EQ(window_text(window->ok_button), L"OK");
  RECT rect;
  ::GetWindowRect(window->hwnd(), &rect);
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 200);
  EXPECT_EQ(rect.right - rect.left, 800);
  EXPECT_EQ(rect.bottom - rect.top, 600);

  HWND tree = window->tree;
  std::vector<std::wstring> groups;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    groups.push_back(item_text(tree, item));
    EXPECT_FALSE(TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED);
  }
  EXPECT_EQ(groups, (std::vector<std::wstring>{L"全般", L"ファイラ", L"ツリー", L"ビューア", L"プレイヤー",
                                               L"Susieプラグイン", L"サムネイル"}));
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
  // Pages with the same label are different items.
  EXPECT_EQ(item_text(tree, window->page_items[9]), L"タイムアウト");
  EXPECT_EQ(item_text(tree, window->page_items[13]), L"タイムアウト");
  EXPECT_EQ(TreeView_GetParent(tree, window->page_items[13]), window->group_items[4]);

  // Panes in creation order: audio output before the filter profiles, thumbnail timing before the manager.
  ASSERT_EQ(window->pane_windows.size(), 27u);
  EXPECT_EQ(class_of(window->pane_windows[0]), L"config_pain_font_t");
  EXPECT_EQ(class_of(window->pane_windows[3]), L"config_pain_key_t");
  EXPECT_EQ(class_of(window->pane_windows[15]), L"config_pain_audio_t");
  EXPECT_EQ(class_of(window->pane_windows[16]), L"config_pain_player_def_ds_filter_t");
  EXPECT_EQ(class_of(window->pane_windows[25]), L"config_pain_thumb_time_t");
  EXPECT_EQ(class_of(window->pane_windows[26]), L"config_pain_thumb_mgr_t");
  RECT client;
  ::GetClientRect(window->hwnd(), &client);
  for (HWND pane : window->pane_windows) {
    EXPECT_FALSE(::IsWindowVisible(pane));
    EXPECT_EQ(::GetParent(pane), window->hwnd());
    RECT r;
    ::GetWindowRect(pane, &r);
    ::MapWindowPoints(nullptr, window->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right - r.left, client.right - 200);
    EXPECT_EQ(r.bottom - r.top, client.bottom - 56);
  }
  // Alt or F10 opens no system menu, neither on the frame nor on a pane.
  EXPECT_EQ(::SendMessageW(window->hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  EXPECT_EQ(::SendMessageW(window->pane_windows[5], WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
}

// Records every commit a pane receives and every pane that is shown, as they are sent.
struct commit_log_t {
  static inline std::vector<HWND>* panes = nullptr;
  static inline std::vector<std::pair<char, int>> events;  // 'c' commit, 's' shown; index in the pane list
  static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && panes) {
      for (size_t i = 0; i < panes->size(); ++i) {
        if ((*panes)[i] != sent->hwnd) continue;
        if (sent->message == WM_APP) events.push_back({'c', static_cast<int>(i)});
        if (sent->message == WM_SHOWWINDOW && sent->wParam) events.push_back({'s', static_cast<int>(i)});
      }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
};

TEST_F(config_window_test, a_page_switch_commits_the_left_pane_first_and_ok_commits_it_then_every_pane_in_order) {
  config_window_t* window = open();
  std::vector<HWND> panes = window->pane_windows;
  commit_log_t::panes = &panes;
  commit_log_t::events.clear();
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, commit_log_t::hook, nullptr, ::GetCurrentThreadId());
  using events_t = std::vector<std::pair<char, int>>;

  select(window->tree, window->page_items[0]);  // font: nothing was visible
  EXPECT_EQ(commit_log_t::events, (events_t{{'s', 0}}));
  commit_log_t::events.clear();
  select(window->tree, window->page_items[17]);  // audio output, made before the filter profiles
  EXPECT_EQ(commit_log_t::events, (events_t{{'c', 0}, {'s', 15}}));
  EXPECT_TRUE(::IsWindowVisible(panes[15]));
  EXPECT_FALSE(::IsWindowVisible(panes[0]));
  commit_log_t::events.clear();
  select(window->tree, window->group_items[6]);  // a group: the area stays empty
  EXPECT_EQ(commit_log_t::events, (events_t{{'c', 15}}));
  for (HWND pane : panes) EXPECT_FALSE(::IsWindowVisible(pane));

  select(window->tree, window->page_items[1]);
  commit_log_t::events.clear();
  settings()->dpi = 96;
  ::SendMessageW(window->hwnd(), WM_COMMAND, 1, 0);  // OK
  ::UnhookWindowsHookEx(hook);
  commit_log_t::panes = nullptr;
  events_t expected = {{'c', 1}};
  for (int i = 0; i < 27; ++i) expected.push_back({'c', i});
  EXPECT_EQ(commit_log_t::events, expected);
  EXPECT_EQ(config_window_t::current(), nullptr);
  EXPECT_FALSE(::IsWindow(panes[0]));
}

TEST_F(config_window_test, closing_writes_the_settings_the_panes_committed) {
  const std::wstring ini = settings()->dir() + L"config.ini";
  settings()->dpi = 96;
  config_window_t* window = open();
  g_t::config_pain_dpi_t* dpi = pane_of<g_t::config_pain_dpi_t>(window, 1);
  dpi->number->set_value(144);
  ::DeleteFileW(ini.c_str());
  ::SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(config_window_t::current(), nullptr);
  EXPECT_EQ(settings()->dpi, 144);
  EXPECT_EQ(::GetPrivateProfileIntW(L"application", L"dpi", 0, ini.c_str()), 144);
  settings()->dpi = 96;
  settings()->write();
}

TEST_F(config_window_test, a_language_file_leaves_dpi_the_title_and_ok_alone) {
  g_t::language_t* texts = g_t::language_t::inst();
  const std::map<std::wstring, std::wstring> saved = texts->texts();
  texts->read(L"全般=General; DPI=Dots; config=Settings; OK=Fine; フォント=Font; 設定=Settings;");
  config_window_t* window = open();
  EXPECT_EQ(item_text(window->tree, window->group_items[0]), L"General");
  EXPECT_EQ(item_text(window->tree, window->page_items[0]), L"Font");
  EXPECT_EQ(item_text(window->tree, window->page_items[1]), L"DPI");
  EXPECT_EQ(window_text(window->hwnd()), L"config");
  EXPECT_EQ(window_text(window->ok_button), L"OK");
  delete window;
  std::wstring restore;
  for (const auto& [key, text] : saved) restore += key + L"=" + text + L";";
  texts->read(restore.c_str());
}

}  // namespace
