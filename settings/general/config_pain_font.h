// The page "フォント": the UI face, from "default font" and the installed families. A choice applies at
// once to every main window in use. UI thread.
#pragma once
#include <string>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_font_t : public config_pane_t {
 public:
  ~config_pain_font_t() override { destroy_window(); }
  config_pain_font_t(main_window_base_t* mw, HWND settings_window);

  // Whether `face` is listed under the rules of the list: no vertical ("@") face, no name twice
  // without regard to case.
  static bool is_listed_face(const std::vector<std::wstring>& faces, const wchar_t* face);
  // The first entry equal to `name` without regard to case; -1 when none is.
  static int find_face(const std::vector<std::wstring>& faces, const std::wstring& name);

  HWND font_comb = nullptr;
  font_t font;  // never set: the list keeps the stock GUI font
  std::vector<std::wstring> faces;  // the list's entries, index for index

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The chosen face, when the selection is an entry.
  const std::wstring* chosen() const;
};

}  // namespace g_t
