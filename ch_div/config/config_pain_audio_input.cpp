// The audio input page: the list of inputs, its first selection, and the commit with take-over. UI thread.
#include "ch_div/config/config_pain_audio_input.h"

#include "ch_div/config/config_window.h"
#include "ch_div/engine/endpoints.h"
#include "ch_div/window/main_window.h"
#include "core/base/trace.h"
#include "settings/player/config_pain_audio.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Lets the user pick the audio input to start with, from the active capture and render endpoints.
// The constructor turns both endpoint lists into prefixed entries, asks the output page's rule
// which one to select and fills the combo box. On commit the selection goes back into two settings
// that belong together: an input name and a take-over flag.
std::vector<std::wstring> active_endpoint_names(EDataFlow flow, const char* list_call) {
  return endpoint_names(list_endpoints(flow, "config_pain_audio_input_t::config_pain_audio_input_t", list_call).get());
}

}  // namespace

// A capture endpoint "Mic" and a render endpoint "Speakers" give "Line in: Mic", then "Loopback:
// Speakers". The prefixes become part of the stored name, and the engine expects its input name in
// this same form, so changing them here would break the match with names already stored.
std::vector<std::wstring> config_pain_audio_input_t::input_entries(const std::vector<std::wstring>& captures,
                                                                   const std::vector<std::wstring>& renders) {
  std::vector<std::wstring> entries;
  for (const std::wstring& name : captures) entries.push_back(L"Line in: " + name);
  for (const std::wstring& name : renders) entries.push_back(L"Loopback: " + name);
  return entries;
}

config_pain_audio_input_t::config_pain_audio_input_t(main_window_t* mw, config_window_t* window)
    : combo_page_t(mw, window->hwnd(), L"config_pain_audio_input_t"), owner(mw) {
  TRACE_ENTER();
  create_label_and_combo(language_t::inst()->get_text(L"デフォルトのオーディオ入力:"));

  const config_params_t* settings = pane_settings();
  const std::wstring stored = settings->player_audio_input;
  // These entries leave out the take-over entry, which stands first in the combo box, so the first
  // entry here has combo index 1.
  const std::vector<std::wstring> entries = input_entries(
      active_endpoint_names(eCapture,
                            "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eCapture, DEVICE_STATE_ACTIVE, &dc ) )"),
      active_endpoint_names(eRender,
                            "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eRender, DEVICE_STATE_ACTIVE, &dc ) )"));
  // The same rule as the output page: the flag chooses take-over, else the last equal entry.
  fill_combo(entries,
             config_pain_audio_t::initial_selection(entries, stored, settings->player_audio_input_take_over != 0),
             stored);
}

void config_pain_audio_input_t::commit() {
  config_params_t* settings = pane_settings();
  // Index 0 is the take-over entry. Its own text is not stored; the main window's input at the
  // moment of the commit is stored instead.
  if (::SendMessageW(combo, CB_GETCURSEL, 0, 0) == 0) {
    settings->player_audio_input = owner->current_input();
    settings->player_audio_input_take_over = 1;
    return;
  }
  std::wstring text = combo_text(combo);
  settings->player_audio_input = std::move(text);
  // The flag has to be cleared along with storing the name, since a set flag would select
  // take-over again the next time the page is built.
  settings->player_audio_input_take_over = 0;
}

}  // namespace g_t
