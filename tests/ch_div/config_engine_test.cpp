// The profile editor opened from the channel divider's settings window while the engine plays the edited
// profile on the session's sinks: every edit reaches the engine at once, a change of output bits builds a
// new engine whose crossover the meter then reads, a stopped engine leaves the information text, and
// Cancel gives the engine the stored profile back.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "ch_div/config/config_window.h"
#include "ch_div/config/program_seams.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/clients/moving_hatch.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::ch_div_config_t;
using g_t::config_params_t;
using g_t::config_window_t;
using g_t::main_window_t;

std::wstring text_of(HWND window) {
  wchar_t text[4096] = {};
  ::GetWindowTextW(window, text, 4096);
  return text;
}

struct ch_div_config_engine : ::testing::Test {
  config_params_t* settings = config_params_t::inst();
  std::unique_ptr<main_window_t> owner;
  ch_div_config_t* editor = nullptr;

  void SetUp() override {
    g_t::test::init_com();
    g_t::moving_hatch_t::set_transparent_query([] { return false; });
    settings->profiles.clear();
    // 24-bit output on all eight channels of the 7.1 sink at 48 kHz, from the stereo sink's monitor.
    auto p = std::make_unique<ch_div_params_t>();
    p->name = L"a";
    p->output = L"Wasapi: velkin_7_1";
    p->out_samp = 48000;
    p->bits = 24;
    for (auto& m : p->mask) m = 1;
    settings->profiles.push_back(std::move(p));
    settings->player_audio_input = L"Line in: Monitor of velkin_stereo";
    settings->player_audio_output = L"a";
    owner = std::make_unique<main_window_t>(*settings);
    owner->show_message = [](const wchar_t*, const wchar_t*) {};
    g_t::install_config_window(owner.get());
    ::SendMessageW(owner->handle, WM_COMMAND, main_window_t::cmd_play, 0);
    ::SendMessageW(owner->handle, WM_COMMAND, main_window_t::cmd_settings, 0);
    auto* pane = config_pain_profiles();
    ::SendMessageW(pane->list_box, LB_SETCURSEL, 0, 0);
    ::SendMessageW(pane->hwnd(), WM_COMMAND, g_t::config_pain_ch_div_profile_t::id_t::edit_button, 0);
    if (!pane->editors.empty()) editor = pane->editors.back();
  }
  void TearDown() override {
    delete config_window_t::current();
    owner.reset();
  }
  static g_t::config_pain_ch_div_profile_t* config_pain_profiles() {
    config_window_t* window = config_window_t::current();
    return dynamic_cast<g_t::config_pain_ch_div_profile_t*>(window->panes[config_window_t::profile_page].get());
  }
  void edit(ch_div_config_t::field_t& field, int64_t value) {
    field->set_value(value);
    ::SendMessageW(editor->handle.get(), WM_COMMAND, field->id, reinterpret_cast<LPARAM>(field.get()));
  }
  void choose(HWND combo, int index) {
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
    ::SendMessageW(editor->handle.get(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
  }
};

TEST_F(ch_div_config_engine, edits_reach_the_playing_engine_at_once_and_cancel_restores_the_stored_profile) {
  ASSERT_TRUE(owner->engine);
  ASSERT_NE(editor, nullptr);
  const ch_div_params_t stored = *settings->get_ch_div_params(L"a");

  // A crossover frequency: the same engine takes it before the call returns.
  g_t::ch_div_t* engine = owner->engine.get();
  const int64_t frequency = editor->lp_xover[0]->get_value() - editor->lp_xover[0]->get_value() / 4;
  edit(editor->lp_xover[0], frequency);
  EXPECT_EQ(owner->engine.get(), engine);
  EXPECT_EQ(owner->engine->dsp->current_params().lp_xover.value[0], settings->get_ch_div_params(L"a")->lp_xover.value[0]);
  EXPECT_NE(owner->engine->dsp->current_params().lp_xover.value[0], stored.lp_xover.value[0]);

  // Output bits: a new engine, and the meter reads the new crossover's levels.
  choose(editor->bits_combo, 0);  // 16 bits
  ASSERT_TRUE(owner->engine);
  EXPECT_EQ(owner->engine->dsp->current_params().bits, 16u);
  g_t::ch_div_inner_t* dsp = owner->engine->dsp.get();
  dsp->levels[0] = 0.5;
  dsp->levels_reset = false;
  editor->draw_back_dc();
  EXPECT_TRUE(dsp->levels_reset);  // read, so the crossover starts new peaks

  // Stopped: the last text stays.
  ::SendMessageW(owner->handle, WM_COMMAND, main_window_t::cmd_play, 0);
  ASSERT_FALSE(owner->engine);
  ::SetWindowTextW(editor->info_edit, L"last text");
  editor->update_info();
  EXPECT_EQ(text_of(editor->info_edit), L"last text");
  ::SendMessageW(owner->handle, WM_COMMAND, main_window_t::cmd_play, 0);

  ::SendMessageW(editor->handle.get(), WM_COMMAND, ch_div_config_t::id_t::cancel, 0);
  ASSERT_TRUE(owner->engine);
  EXPECT_EQ(owner->engine->dsp->current_params().bits, stored.bits);
  EXPECT_EQ(settings->get_ch_div_params(L"a")->lp_xover.value[0], stored.lp_xover.value[0]);
  EXPECT_EQ(owner->engine->dsp->current_params().lp_xover.value[0], stored.lp_xover.value[0]);
}

TEST_F(ch_div_config_engine, the_editor_offers_no_analyzer_here) {
  ASSERT_NE(editor, nullptr);
  ::SendMessageW(editor->handle.get(), WM_COMMAND, ch_div_config_t::id_t::analyzer, 0);
  EXPECT_EQ(editor->analyzer, nullptr);
}

}  // namespace
