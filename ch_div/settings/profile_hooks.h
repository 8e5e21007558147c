// Where the channel divider's settings reach the windows that show profiles: the main window's output
// menu and engine, and the open settings window's profile lists and editors. UI thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"

namespace g_t {

// A list control that shows profile names (the settings window's profile list box and its audio-output
// combo box). Positions count from 0.
class name_list_t {
 public:
  virtual ~name_list_t() = default;
  virtual int count() const = 0;
  virtual std::wstring text(int i) const = 0;
  virtual void insert(int i, const std::wstring& name) = 0;  // i == count() appends
  virtual void erase(int i) = 0;
  virtual int selection() const = 0;  // -1 when nothing is selected
  virtual void select(int i) = 0;
};

// Names in these lists compare without regard to case.
// Deletes every entry equal to `name`.
void remove_name(name_list_t& list, const std::wstring& name);
// Appends `name` unless an entry equals it.
void append_name_if_missing(name_list_t& list, const std::wstring& name);
// Puts `new_name` in place of the first entry equal to `old_name`, keeping the list's selected position.
void replace_name(name_list_t& list, const std::wstring& old_name, const std::wstring& new_name);

// Filled by the windows that exist; an unset entry does nothing.
struct profile_hooks_t {
  // The main window rebuilds its output menu from the profile list.
  std::function<void()> update_output_menu;
  // The main window applies a changed profile to the running engine.
  std::function<void(ch_div_params_t* params)> update_ch_div_params;
  // The open settings window's profile list box and audio-output combo box (none while it is closed).
  std::function<std::vector<name_list_t*>()> profile_name_lists;
  // Every open profile editor whose profile has this name (without regard to case) takes this profile.
  std::function<void(const ch_div_params_t& params)> update_profile_editors;
};

}  // namespace g_t
