// The channel divider's main window: a narrow bar of two tool strips and two sliders from which the user
// starts and stops the audio engine, chooses its input and profile, and sets volume, gain and mutes. The
// current input and profile are the check marks of the input and output menus. One object per process.
// UI thread; the engine's threads never touch the window.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ch_div/engine/ch_div.h"
#include "ch_div/settings/config_params.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/controls/trackbar.h"

namespace g_t {

class main_window_t : public main_window_base_t {
 public:
  // Command ids of the tool strips and menus (the input, output and language entries: menu_items.h).
  enum command_t : int {
    cmd_menu = 0,
    cmd_topmost = 1,
    cmd_input_mute = 2,
    cmd_play = 3,
    cmd_mute = 5,
    cmd_hard_volume = 7,
    cmd_soft_volume = 8,
    cmd_settings = 9,
    cmd_input = 10,
    cmd_output = 11,
    cmd_version = 12,
    cmd_exit = 13,
  };

  // Messages of the sliders, the profile-folder watch and the overlay.
  static constexpr UINT volume_message = WM_APP + 10;
  static constexpr UINT gain_message = WM_APP + 12;
  static constexpr UINT volume_tip_message = WM_APP + 101;
  static constexpr UINT gain_tip_message = WM_APP + 103;
  static constexpr UINT profile_folder_message = WM_APP + 113;
  static constexpr UINT volume_mode_message = WM_APP + 1212;
  static constexpr UINT transparent_query_message = WM_APP + 12345;

  static constexpr UINT_PTR ui_timer = 1;       // every 200 ms while playing
  static constexpr UINT_PTR overlay_timer = 2;  // every 1000 ms: the overlay's watchdog

  static constexpr DWORD window_style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  static constexpr wchar_t class_name[] = L"velkin_player_ch_div_main_window_t";
  static constexpr wchar_t title[] = L"velkin player ch div";

  // The program's window on the program's settings, built on first use, destroyed at process exit.
  static main_window_t* inst();

  // Builds and shows the window over `params`, which must outlive it.
  explicit main_window_t(config_params_t& params);
  ~main_window_t();
  main_window_t(const main_window_t&) = delete;
  main_window_t& operator=(const main_window_t&) = delete;

  HWND get_handle() const override { return handle; }
  int get_id() const override { return MAX_WINDOW; }
  int get_dpi() const override { return dpi; }

  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);

  // Effective DPI: `dpi_setting` when the setting `is_dpi_abs` is on, else scaled by the monitor's DPI (read
  // from the window when `suggested` is null); the controls follow it and the window fits around them.
  void change_dpi(int dpi_setting, int monitor_dpi, RECT* suggested);

  // Rebuilt from the active endpoints and from the profile list; each keeps its check on the same text.
  void update_input_menu();
  void update_output_menu();
  // The checked input begins with "Loopback: ".
  bool is_loopback_input();
  // The checked entries' texts; empty when a menu has none checked.
  std::wstring current_input();
  std::wstring current_profile();

  // A changed profile: the running engine takes it, or restarts when its stream formats must change.
  void update_ch_div_params(ch_div_params_t* profile);
  void set_output_mute(bool mute);
  // The stored values of the current profile applied to a freshly started engine.
  void setup_params();
  // Controls and stored values brought in step with the engine and the devices.
  void update_ui();
  // The output volume in hundredths of a decibel, through the soft volume when "ソフトボリューム" is checked.
  int get_output_volume();
  void set_output_volume(int hundredths);

  // Controls. Menus exist from construction to destruction; the submenus belong to the main menu.
  HWND handle = nullptr;
  std::unique_ptr<toolbar_t> main_strip;  // Menu, separator, Input mute, Play
  std::unique_ptr<toolbar_t> mute_strip;  // Mute
  std::unique_ptr<percent_trackbar_t> gain_slider, volume_slider;
  std::unique_ptr<popupmenu_t> volume_mode_menu, main_menu;
  popupmenu_t* input_menu = nullptr;
  popupmenu_t* output_menu = nullptr;
  popupmenu_t* language_menu = nullptr;
  std::unique_ptr<ch_div_t> engine;  // null while stopped
  ULONG notification_id = 0;         // the profile-folder watch; 0 when none
  int dpi = 96;
  int base_slider_width = 100;
  int slider_width = 100;

  // How Play makes the engine (tests pass another input to the real engine).
  std::function<std::unique_ptr<ch_div_t>(HWND window, const ch_div_params_t& profile, const wchar_t* input)>
      make_engine;
  // The version and restart notes, and which device did not open and why (a message box owned by the
  // window).
  std::function<void(const wchar_t* text, const wchar_t* caption)> show_message;
  // Opens the settings window, or brings the open one forward; nothing while unset.
  std::function<void()> open_settings;

  // Buttons of the tool strips.
  toolbar_t::item_t& input_mute_button() { return main_strip->items[2]; }
  toolbar_t::item_t& play_button() { return main_strip->items[3]; }
  toolbar_t::item_t& mute_button() { return mute_strip->items[0]; }

 private:
  void create_window();
  void create_controls();
  void create_menus();
  void watch_profile_folder();
  void on_size();
  // False when the notification could not be locked (it is dropped).
  bool on_profile_folder_message(WPARAM wparam, LPARAM lparam);
  void hide_menus(HWND focus);

  // Commands: true when the command answers the message itself with `result`.
  bool on_command(int id, LRESULT& result);
  void start();
  void stop();
  bool select_entry(popupmenu_t* menu, int id, bool input, LRESULT& result);
  void select_language(int id);
  void toggle_topmost();
  void toggle_input_mute();
  void set_volume_mode(bool soft);
  // Checks "ソフトボリューム" or "ハードボリューム".
  void show_volume_mode(bool soft);
  // A mute button's state and image (25 muted, 24 not).
  static void show_mute(toolbar_t::item_t& button, bool on);

  // Sliders.
  void on_volume_changed();
  void on_gain_changed();
  bool on_volume_mode_menu();
  bool soft_volume_chosen();

  config_params_t& params_;
};

}  // namespace g_t
