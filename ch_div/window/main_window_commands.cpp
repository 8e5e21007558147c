// The channel divider's main window: the commands of its tool strips and menus, and the choice of input,
// profile and language. UI thread.
#include <windows.h>

#include "ch_div/window/main_window.h"
#include "ch_div/window/menu_items.h"
#include "core/base/thread_record.h"
#include "ui/widgets/glow/tooltips.h"

namespace g_t {

namespace {

popupmenu_t::item_t* find_row(popupmenu_t& menu, int id) {
  for (popupmenu_t::item_t& item : menu.items)
    if (item.id == id) return &item;
  return nullptr;
}

}  // namespace

bool main_window_t::on_command(int id, LRESULT& result) {
  TRACE_ENTER();
  switch (id) {
    case cmd_menu: {
      update_input_menu();
      update_output_menu();
      POINT cursor;
      ::GetCursorPos(&cursor);
      main_menu->popup(cursor.x, cursor.y, ::GetFocus());
      return false;
    }
    case cmd_topmost: toggle_topmost(); return false;
    case cmd_input_mute: toggle_input_mute(); return false;
    case cmd_play:
      if (engine) {
        stop();
      } else {
        start();
      }
      return false;
    case cmd_mute:
      set_output_mute(mute_button().state != 1);
      update_ui();
      return false;
    case cmd_hard_volume:
    case cmd_soft_volume:
      set_volume_mode(id == cmd_soft_volume);
      result = 1;
      return true;
    case cmd_settings:
      if (open_settings) open_settings();
      return false;
    case cmd_version: show_message(L"velkin player ch div ver. 0.900", L"Version"); return false;
    case cmd_exit: ::PostQuitMessage(0); return false;
  }
  if (id >= line_in_first_id && id < profile_first_id) return select_entry(input_menu, id, true, result);
  if (id >= profile_first_id && id < profile_first_id + 100) return select_entry(output_menu, id, false, result);
  if (id >= language_first_id && id < language_first_id + 300) select_language(id);
  return false;
}

bool main_window_t::select_entry(popupmenu_t* menu, int id, bool input, LRESULT& result) {
  popupmenu_t::item_t* item = find_row(*menu, id);
  if (!item) return false;
  if (item->state == 1) {
    result = 0;
    return true;
  }
  const std::wstring text = item->text;
  const bool playing = engine != nullptr;
  if (playing) ::SendMessageW(handle, WM_COMMAND, cmd_play, 0);
  check_only(menu->items, id);
  if (input && params_.player_audio_input_take_over) params_.player_audio_input = text;
  if (!input && params_.player_audio_output_take_over) params_.player_audio_output = text;
  if (playing) ::SendMessageW(handle, WM_COMMAND, cmd_play, 0);
  update_ui();
  return false;
}

void main_window_t::select_language(int id) {
  popupmenu_t::item_t* item = find_row(*language_menu, id);
  if (!item) return;
  // The texts stay as they are until the program starts again.
  params_.lang = item->text;
  check_only(language_menu->items, id);
  show_message(L"please restart this app.", L"please restart");
}

void main_window_t::toggle_topmost() {
  if (params_.topmost) {
    ::SetWindowPos(handle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    params_.topmost = 0;
  } else {
    ::SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    params_.topmost = 1;
  }
  tooltips_t::set_topmost(params_.topmost != 0);
  update_ui();
}

void main_window_t::show_volume_mode(bool soft) {
  find_row(*volume_mode_menu, cmd_hard_volume)->state = soft ? 0 : 1;
  find_row(*volume_mode_menu, cmd_soft_volume)->state = soft ? 1 : 0;
}

void main_window_t::set_volume_mode(bool soft) {
  show_volume_mode(soft);
  params_.set_is_soft_volume(current_profile().c_str(), soft ? 1 : 0);
  update_ui();
}

}  // namespace g_t
