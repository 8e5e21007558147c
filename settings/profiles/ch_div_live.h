// Where the profile editor's edits go live and where its level meter reads from. The main program's
// forms reach every main window's player view; the channel-divider program puts its own engine in
// place of both. UI thread.
#pragma once
#include <cstdint>
#include <string>

struct ch_div_params_t;

namespace g_t {

// Takes the edited profile to whatever plays it.
class ch_div_push_target_t {
 public:
  // An edit that made the profile differ from the stored one (async kind 0x10) and Cancel's return to
  // the Cancel point (kind 1).
  enum class reason_t : uint32_t { edit = 0x10, restore = 1 };
  // `params` lives in the caller's frame: a target copies it before anything can wait.
  virtual void push(const ch_div_params_t* params, reason_t reason) = 0;
  virtual ~ch_div_push_target_t() = default;

  // The program's target. The main program's: every main window in use, in list order, an async
  // operation of the reason's kind, not synchronous, with the thread's window index set to the window's,
  // in which its player view takes the profile.
  static ch_div_push_target_t* program_target();
};

// The output levels and information text of a playback that uses the edited profile.
class ch_div_meter_source_t {
 public:
  // The 8 levels (linear amplitudes, one per output channel) and the information text of the first
  // playback of profile `name`; false when none plays it.
  virtual bool read(const std::wstring& name, double* levels, std::wstring* info) = 0;
  // Whether the information box is emptied while nothing plays the profile (else it keeps its text).
  virtual bool clears_info_when_idle() const { return true; }
  virtual ~ch_div_meter_source_t() = default;

  // The program's source. The main program's: the first main window in use, in list order, whose player
  // view plays the profile.
  static ch_div_meter_source_t* program_source();
};

// Whether the program's profile editor opens the response analyzer from its button.
bool editor_offers_analyzer();

}  // namespace g_t
