// The audio input page: the list of inputs, its first selection, and the commit with take-over. UI thread.
#include "ch_div/config/config_pain_audio_input.h"

#include "ch_div/config/config_window.h"
#include "ch_div/engine/endpoints.h"
#include "ch_div/window/main_window.h"
#include "core/base/trace.h"
#include "settings/frame/combo_page.h"
#include "settings/player/config_pain_audio.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

std::vector<std::wstring> active_endpoint_names(EDataFlow flow, const char* list_call) {
  return endpoint_names(list_endpoints(flow, "config_pain_audio_input_t::config_pain_audio_input_t", list_call).get());
}

}  // namespace

std::vector<std::wstring> config_pain_audio_input_t::input_entries(const std::vector<std::wstring>& captures,
                                                                   const std::vector<std::wstring>& renders) {
  std::vector<std::wstring> entries;
  for (const std::wstring& name : captures) entries.push_back(L"Line in: " + name);
  for (const std::wstring& name : renders) entries.push_back(L"Loopback: " + name);
  return entries;
}

config_pain_audio_input_t::config_pain_audio_input_t(main_window_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_audio_input_t"), owner(mw) {
  TRACE_ENTER();
  ao_static = create_control(L"STATIC", language_t::inst()->get_text(L"デフォルトのオーディオ入力:"),
                             WS_CHILD | WS_VISIBLE, 0, "ao_static = ::CreateWindowEx( 0, L\"STATIC\", ... )");
  ::SendMessageW(ao_static, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ao_comb = create_control(L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 1,
                           "ao_comb = ::CreateWindowEx( 0, L\"COMBOBOX\", ... )");
  ::MoveWindow(ao_comb, 0, 0, 100, 24, FALSE);

  const config_params_t* settings = pane_settings();
  const std::wstring stored = settings->player_audio_input;
  const std::vector<std::wstring> entries = input_entries(
      active_endpoint_names(eCapture,
                            "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eCapture, DEVICE_STATE_ACTIVE, &dc ) )"),
      active_endpoint_names(eRender,
                            "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eRender, DEVICE_STATE_ACTIVE, &dc ) )"));
  ::SendMessageW(ao_comb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language_t::inst()->get_text(L"前回終了時を受け継ぐ")));
  for (const std::wstring& entry : entries)
    ::SendMessageW(ao_comb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  ::SendMessageW(ao_comb, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  // The same rule as the output page: the flag chooses take-over, else the last equal entry.
  int selection =
      config_pain_audio_t::initial_selection(entries, stored, settings->player_audio_input_take_over != 0);
  // An input absent right now (an unplugged device) stays chosen.
  if (selection == -1)
    selection = static_cast<int>(::SendMessageW(ao_comb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stored.c_str())));
  ::SendMessageW(ao_comb, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

void config_pain_audio_input_t::commit() {
  config_params_t* settings = pane_settings();
  if (::SendMessageW(ao_comb, CB_GETCURSEL, 0, 0) == 0) {
    settings->player_audio_input = owner->current_input();
    settings->player_audio_input_take_over = 1;
    return;
  }
  std::wstring text = combo_text(ao_comb);
  settings->player_audio_input = std::move(text);
  settings->player_audio_input_take_over = 0;
}

LRESULT config_pain_audio_input_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case pane_commit_message:
      commit();
      break;
    case WM_SIZE:
      place_label_and_combo(ao_static, ao_comb, LOWORD(lparam));
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
