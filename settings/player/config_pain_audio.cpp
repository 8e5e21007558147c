// The audio-output page: the list of outputs, its first selection, and the commit with take-over. UI thread.
#include "settings/player/config_pain_audio.h"

#include "core/base/trace.h"
#include "core/settings/output_names.h"
#include "settings/frame/main_windows.h"
#include "ui/device/language.h"

namespace g_t {

// Offers the possible audio outputs behind a take-over entry and stores the choice. The
// constructor copies the profile names and the stored choice out of the settings, joins them here
// with the system's renderers and endpoints, and lets initial_selection pick the combo position.
// Position 0 stands for take-over throughout, so a position n above 0 is entries[n - 1]. commit
// reads the combo back and writes name and flag together under the settings lock.
std::vector<std::wstring> config_pain_audio_t::output_entries(const std::vector<std::wstring>& renderers,
                                                              const std::vector<std::wstring>& endpoints,
                                                              const std::vector<std::wstring>& profiles) {
  std::vector<std::wstring> entries;
  for (const std::wstring& r : renderers)
    if (holds_direct_sound(r)) entries.push_back(r);
  for (const std::wstring& e : endpoints) {
    entries.push_back(L"Wasapi: " + e);
    entries.push_back(L"Wasapi-E: " + e);
  }
  entries.insert(entries.end(), profiles.begin(), profiles.end());
  return entries;
}

int config_pain_audio_t::initial_selection(const std::vector<std::wstring>& entries, const std::wstring& stored,
                                           bool take_over) {
  if (take_over) return 0;
  int candidate = -1;
  // The loop runs to the end, so the last of several equal names wins. The + 1 skips the take-over
  // entry: with entries {A, B} and stored "b" the result is 2.
  for (size_t i = 0; i < entries.size(); ++i)
    if (same_name(entries[i], stored)) candidate = static_cast<int>(i) + 1;
  if (candidate != -1) return candidate;
  return stored.empty() ? 0 : -1;
}

config_pain_audio_t::config_pain_audio_t(main_window_base_t* mw, HWND parent)
    : combo_page_t(mw, parent, L"config_pain_audio_t") {
  TRACE_ENTER();
  create_label_and_combo(language_t::inst()->get_text(L"デフォルトのオーディオ出力:"));

  std::vector<std::wstring> profiles;
  std::wstring stored;
  bool take_over = false;
  // Just copies are made under the lock; listing the devices and filling the combo come after it
  // is released.
  pane_settings()->with_lock([&](const config_params_t& c) {
    for (const auto& p : pane_profiles(c)) profiles.push_back(p->name);
    stored = c.player_audio_output;
    take_over = c.player_audio_output_take_over != 0;
  });
  const std::vector<std::wstring> entries = output_entries(list_renderer_names(), list_endpoint_names(), profiles);
  fill_combo(entries, initial_selection(entries, stored, take_over), stored);
}

void config_pain_audio_t::commit() {
  config_params_t* settings = pane_settings();
  const LRESULT selection = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selection != 0) {
    std::wstring text = combo_text(combo);
    settings->with_lock([&](config_params_t& c) {
      c.player_audio_output = std::move(text);
      c.player_audio_output_take_over = 0;
    });
    return;
  }
  // Until the owning window's player has built its list, the stored name stays.
  std::wstring in_use;
  const bool known = main_windows_t::inst()->audio_output_in_use(window_index_of(mw), &in_use);
  // The flag is set even when no name is known, and name and flag change in one locked step so
  // that a reader taking the lock sees a matching pair.
  settings->with_lock([&](config_params_t& c) {
    if (known) c.player_audio_output = in_use;
    c.player_audio_output_take_over = 1;
  });
}

}  // namespace g_t
