// Helpers of the profile page and profile editor tests: a per-user folder of the test's own (set before
// the settings are first read), main windows with one real player view whose output list the page
// rebuilds, and an answer to the next name editor given from inside its loop. Test thread.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "player/pane/player_window.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/frame/main_windows.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/scheduler_window.h"

namespace g_t::test {

// The per-user folder of this test program ("%APPDATA%" points into a temporary folder).
std::wstring test_user_dir();

// The frame `parent` as the host of a player pane.
class player_host_t : public pane_host_t {
 public:
  explicit player_host_t(HWND parent) : parent(parent) {}
  HWND get_handle() const override { return parent; }
  int get_id() const override { return 0; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND, IDropTarget*) override {}
  void set_dragging(bool) override {}

 private:
  HWND parent;
};

// One main window in use (index 0) whose player view the page rebuilds, the editor pushes to and the
// meter reads.
struct player_windows_t : main_windows_t {
  explicit player_windows_t(HWND parent);
  void init_audio_outputs() override;
  void rename_audio_output(const std::wstring& old_name, const std::wstring& new_name) override;
  std::vector<int> in_use() override { return {0}; }
  void update_ch_div_params_async(int wid, const ch_div_params_t* params) override;
  bool get_ch_div_levels(int wid, const std::wstring& name, double* levels, std::wstring* info) override;

  player_host_t host;
  std::unique_ptr<player_window_t> window;
  player_view_t* view;
  int rebuilds = 0;
};

// How the test ends the next name editor.
enum class answer_t { ok, cancel, close_box, program_quit };

// What the test saw of the name editor while it ran.
struct seen_editor_t {
  bool shown = false;
  std::wstring title, initial_text;
  bool settings_enabled = true, owner_enabled = true;
  RECT window = {}, client = {};
};

// Arms a timer that finds the next name editor inside its loop, types `text` and ends it as `how` says.
void answer_name_editor(const std::wstring& text, answer_t how = answer_t::ok);
const seen_editor_t& seen_editor();
// Disarms an answer that found no editor.
void stop_answering();

// Arms a timer that ends the next message box with OK and keeps its text.
void answer_message_box();
// The text of the last message box answered; empty when none came.
const std::wstring& answered_message_box();

// The texts of a list box, in order.
std::vector<std::wstring> list_texts(HWND list_box);
bool file_exists(const std::wstring& path);
std::wstring window_text_of(HWND window);

}  // namespace g_t::test
