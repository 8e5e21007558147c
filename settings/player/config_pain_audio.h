// The settings window's page "オーディオ出力": the output a player starts with, either one named output or
// the one that was in use last (take-over). The list is filled once, when the settings window opens.
// UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/frame/combo_page.h"

namespace g_t {

class config_pain_audio_t : public combo_page_t {
 public:
  config_pain_audio_t(main_window_base_t* mw, HWND parent);

  // The entries after the take-over entry, as the players name their outputs: the DirectShow renderers
  // holding "DirectSound", both WASAPI modes of every endpoint, then the profiles; nothing is merged.
  static std::vector<std::wstring> output_entries(const std::vector<std::wstring>& renderers,
                                                  const std::vector<std::wstring>& endpoints,
                                                  const std::vector<std::wstring>& profiles);
  // The position to select among the take-over entry and `entries` behind it: 0 with the take-over flag
  // or an empty stored name, the last entry equal to `stored` without regard to case, or -1 when the
  // stored name must be appended.
  static int initial_selection(const std::vector<std::wstring>& entries, const std::wstring& stored, bool take_over);

 private:
  void commit() override;
};

}  // namespace g_t
