// The main program's push target and meter source: the player views of the main windows in use. UI
// thread.
#include "settings/profiles/ch_div_live.h"

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "settings/frame/main_windows.h"

namespace g_t {

namespace {

// Carries an edited profile to the player view of each main window in use, and reads output levels
// back from such a window by profile name. Neither class holds state of its own. The two accessors
// at the end each hand out one function-local static, built on the first call, which the caller
// must not delete.
class views_push_target_t : public ch_div_push_target_t {
 public:
  void push(const ch_div_params_t* params, reason_t reason) override {
    for (int wid : main_windows_t::inst()->in_use()) {
      a_sync(static_cast<uint32_t>(reason), false) << [wid, params] {
        wid_scope_t scope(wid);
        main_windows_t::inst()->update_ch_div_params_async(wid, params);
      };
    }
  }
};

class views_meter_source_t : public ch_div_meter_source_t {
 public:
  bool read(const std::wstring& name, double* levels, std::wstring* info) override {
    main_windows_t* windows = main_windows_t::inst();
    // The search ends at the first window that returns true, so later windows are not asked.
    for (int wid : windows->in_use())
      if (windows->get_ch_div_levels(wid, name, levels, info)) return true;
    return false;
  }
};

}  // namespace

ch_div_push_target_t* ch_div_push_target_t::program_target() {
  static views_push_target_t target;
  return &target;
}

ch_div_meter_source_t* ch_div_meter_source_t::program_source() {
  static views_meter_source_t source;
  return &source;
}

bool editor_offers_analyzer() { return true; }

}  // namespace g_t
