// The channel divider's main window in the test process, over settings of its own in a private per-user
// folder: profiles added in memory, commands and slider moves sent as the controls send them, and the
// message boxes recorded instead of shown. Test thread.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/clients/moving_hatch.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace g_t::test {

struct ch_div_window_fixture : ::testing::Test {
  sandbox_t sandbox{"chwin"};
  std::unique_ptr<config_params_t> params;
  std::unique_ptr<main_window_t> window;
  std::vector<std::pair<std::wstring, std::wstring>> messages;  // text, caption

  void SetUp() override {
    init_com();
    // No overlay process for windows of the test.
    moving_hatch_t::set_transparent_query([] { return false; });
    sandbox.make_user_dir();
    params = std::make_unique<config_params_t>(sandbox.user_dir());
  }
  void TearDown() override { window.reset(); }

  void open() {
    window = std::make_unique<main_window_t>(*params);
    window->show_message = [this](const wchar_t* text, const wchar_t* caption) { messages.emplace_back(text, caption); };
    pump_messages(20);
  }
  ch_div_params_t& add_profile(const std::wstring& name, const std::wstring& output) {
    auto p = std::make_unique<ch_div_params_t>();
    p->name = name;
    p->output = output;
    params->profiles.push_back(std::move(p));
    return *params->profiles.back();
  }
  LRESULT command(int id) { return ::SendMessageW(window->handle, WM_COMMAND, id, 0); }
  // The id of the first row of `menu` with this text; -1 when none.
  static int id_of(const popupmenu_t& menu, const std::wstring& text) {
    for (auto& item : menu.items)
      if (item.text == text) return item.id;
    return -1;
  }
  void move_volume(int pos) { window->volume_slider->set_pos(pos, true, true); }
  void move_gain(int pos) { window->gain_slider->set_pos(pos, true, true); }
};

}  // namespace g_t::test
