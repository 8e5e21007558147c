// Helpers of the settings window's tests: an owner standing in for a main window, a stand-in for the
// overlay's control window (so that no overlay process starts), the main windows the panes tell, and
// the settings window built over the owner. Test thread.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/settings/config_params.h"
#include "settings/frame/config_window.h"
#include "settings/frame/main_windows.h"
#include "tests/support/tree_item_text.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"

namespace g_t::test {

// Counts what the panes ask of the main windows in use.
struct told_windows_t : main_windows_t {
  int dpi_changes = 0, shortcut_updates = 0, thread_updates = 0, ignore_exts_updates = 0, ds_filter_menu_updates = 0;
  void change_dpi() override { ++dpi_changes; }
  void update_threads_size() override { ++thread_updates; }
  void update_shortcut() override { ++shortcut_updates; }
  void update_ignore_exts() override { ++ignore_exts_updates; }
  void update_ds_filter_menu() override { ++ds_filter_menu_updates; }
  // What the owning window's player has in use; `has_outputs` false: it has built no list yet.
  bool has_outputs = false;
  std::wstring output_in_use, ds_filter_in_use_name;
  bool audio_output_in_use(int, std::wstring* name) override {
    if (has_outputs) *name = output_in_use;
    return has_outputs;
  }
  bool ds_filter_in_use(int, std::wstring* name) override {
    *name = ds_filter_in_use_name;
    return true;
  }
};

// The overlay's control window as the overlay client looks for it.
class overlay_stand_in_t {
 public:
  overlay_stand_in_t() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"velkin_player_moving_hatch_t";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, L"velkin_player_moving_hatch_t", L"velkin_player_moving_hatch", WS_POPUP, 0, 0, 1,
                                1, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ~overlay_stand_in_t() { ::DestroyWindow(window_); }

 private:
  HWND window_;
};

class settings_window_test_t : public ::testing::Test {
 protected:
  void SetUp() override {
    init_com();
    main_windows_t::set(&told);
  }
  void TearDown() override {
    delete config_window_t::current();
    main_windows_t::set(nullptr);
  }
  config_window_t* open() { return new config_window_t(&owner); }
  static config_params_t* settings() { return config_params_t::inst(); }

  template <class pane_t>
  static pane_t* pane_of(config_window_t* window, int page) {
    return static_cast<pane_t*>(window->panes[window->page_pane[page]].get());
  }
  static void select(HWND tree, HTREEITEM item) {
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  static std::wstring item_text(HWND tree, HTREEITEM item) { return tree_item_text(tree, item); }
  static std::wstring window_text(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
  }

  overlay_stand_in_t overlay;
  plain_main_window_t owner{0, RECT{100, 100, 1100, 900}};
  told_windows_t told;
};

}  // namespace g_t::test
