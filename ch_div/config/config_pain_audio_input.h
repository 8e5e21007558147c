// The page "オーディオ入力": the input the main window starts with, either one named input or the one it
// used last (take-over). Line inputs are listed before loopbacks and equal names are kept, unlike the
// main window's input menu. The list is filled once, when the settings window opens. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/frame/combo_page.h"

namespace g_t {

class config_window_t;
class main_window_t;

class config_pain_audio_input_t : public combo_page_t {
 public:
  config_pain_audio_input_t(main_window_t* mw, config_window_t* window);

  // The entries after the take-over entry: "Line in: " + each capture endpoint's name, then
  // "Loopback: " + each render endpoint's name, in the endpoints' order.
  static std::vector<std::wstring> input_entries(const std::vector<std::wstring>& captures,
                                                 const std::vector<std::wstring>& renders);

  main_window_t* owner;

 private:
  void commit() override;
};

}  // namespace g_t
