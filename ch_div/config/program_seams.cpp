// The channel-divider program's forms of the shared panes' seams. UI thread.
#include "ch_div/config/program_seams.h"

#include <string>
#include <vector>

#include "ch_div/config/config_window.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/profiles/ch_div_live.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/frame/main_windows.h"
#include "settings/profiles/profile_name_lists.h"

namespace g_t {

namespace {

main_window_t* g_owner = nullptr;

// The one main window in place of every main window in use.
class one_window_t : public main_windows_t {
 public:
  void change_dpi() override {
    if (g_owner) g_owner->change_dpi(config_params_t::inst()->dpi, 0, nullptr);
  }
  // The output pane's take-over stores the checked output, or nothing checked as an empty name.
  bool audio_output_in_use(int, std::wstring* name) override {
    *name = g_owner ? g_owner->current_profile() : std::wstring();
    return true;
  }
};

// Edits reach the running engine at once. The stored profile takes the edit first: a restart of the
// engine, when the formats change, starts from the stored profile.
class engine_push_target_t : public ch_div_push_target_t {
 public:
  void push(const ch_div_params_t* params, reason_t) override {
    if (!g_owner) return;
    ch_div_params_t copy = *params;
    if (ch_div_params_t* stored = config_params_t::inst()->get_ch_div_params(copy.name.c_str())) *stored = copy;
    g_owner->update_ch_div_params(&copy);
  }
};

// The running engine's crossover, when the main window's chosen profile is the edited one. The engine is
// looked up at every read: a push may have replaced it.
class engine_meter_source_t : public ch_div_meter_source_t {
 public:
  bool read(const std::wstring& name, double* levels, std::wstring* info) override {
    if (!g_owner || !g_owner->engine || !g_owner->engine->dsp || g_owner->current_profile() != name) return false;
    ch_div_inner_t& dsp = *g_owner->engine->dsp;
    for (int k = 0; k < 8; ++k) levels[k] = dsp.levels[k];
    dsp.levels_reset = true;  // the crossover starts new peaks
    *info = dsp.get_info();
    return true;
  }
  // The last text of a stopped engine stays readable.
  bool clears_info_when_idle() const override { return false; }
};

}  // namespace

ch_div_push_target_t* ch_div_push_target_t::program_target() {
  static engine_push_target_t target;
  return &target;
}

ch_div_meter_source_t* ch_div_meter_source_t::program_source() {
  static engine_meter_source_t source;
  return &source;
}

bool editor_offers_analyzer() { return false; }

void install_config_window(main_window_t* mw) {
  g_owner = mw;
  static one_window_t windows;
  main_windows_t::set(&windows);
  mw->open_settings = [mw] { config_window_t::open(mw); };
  profile_hooks_t& hooks = config_params_t::inst()->hooks;
  hooks.profile_name_lists = [] { return open_profile_name_lists(); };
  hooks.update_profile_editors = update_open_profile_editors;
}

}  // namespace g_t
