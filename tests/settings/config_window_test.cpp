// The settings window's frame: its tree and panes, where it goes, the order of commits on a page switch
// and on OK, and the texts no language replaces.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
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

std::wstring window_text_of(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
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

// What a control shows: its own text, or the rows of a list, combo box or tree, each read back from it.
std::vector<std::wstring> shown_texts(HWND control) {
  std::vector<std::wstring> texts;
  const std::wstring kind = class_of(control);
  wchar_t row[512] = {};
  if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) {
    const LRESULT n = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (::SendMessageW(control, CB_GETLBTEXTLEN, i, 0) < 511 && ::SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(row)) >= 0)
        texts.push_back(row);
  } else if (_wcsicmp(kind.c_str(), L"ListBox") == 0) {
    const LRESULT n = ::SendMessageW(control, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (::SendMessageW(control, LB_GETTEXTLEN, i, 0) < 511 && ::SendMessageW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row)) >= 0)
        texts.push_back(row);
  } else if (kind == WC_TREEVIEWW) {
    std::vector<HTREEITEM> open = {TreeView_GetRoot(control)};
    while (!open.empty()) {
      HTREEITEM item = open.back();
      open.pop_back();
      if (!item) continue;
      texts.push_back(g_t::test::tree_item_text(control, item));
      open.push_back(TreeView_GetNextSibling(control, item));
      open.push_back(TreeView_GetChild(control, item));
    }
  } else {
    texts.push_back(window_text_of(control));
  }
  return texts;
}

// Every character of every text the window and its visible controls show has a glyph in the font the
// control draws with: a missing one is drawn as an empty box. Returns the texts with a Japanese character.
int expect_glyphs_of(HWND window, const std::wstring& page) {
  std::vector<HWND> controls = {window};
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        if (::IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  int japanese = 0;
  for (HWND control : controls) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    for (const std::wstring& text : shown_texts(control)) {
      japanese += std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x3000; });
      EXPECT_EQ(g_t::test::missing_glyphs(font, text), L"")
          << "page " << page << ", " << class_of(control) << " \"" << text << "\" in the face "
          << g_t::test::drawn_face(font);
    }
  }
  return japanese;
}

TEST_F(config_window_test, every_page_has_a_glyph_for_each_character_it_shows_in_its_controls_font) {
  config_window_t* window = open();
  for (HTREEITEM group : window->group_items)
    ::SendMessageW(window->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
  EXPECT_GT(expect_glyphs_of(window->tree, L"(the page tree)"), 0);
  int japanese = 0;
  for (int page = 0; page < config_window_t::page_count; ++page) {
    select(window->tree, window->page_items[page]);
    const std::wstring name = item_text(window->tree, window->page_items[page]);
    japanese += expect_glyphs_of(window->pane_windows[window->page_pane[page]], name);
  }
  // Among them the labels of the thread, preload, time-out and loupe pages.
  EXPECT_GE(japanese, 5);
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
