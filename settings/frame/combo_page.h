// A page that is a label over a drop-down list whose first entry is the take-over (the audio output and
// input pages, the default filter profile page): the two controls in the stock GUI font, their place on
// the page, and the commit message handed to the page's commit. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class combo_page_t : public config_pane_t {
 public:
  using config_pane_t::config_pane_t;

  font_t font;  // never set: the stock GUI font
  HWND label = nullptr;
  HWND combo = nullptr;

 protected:
  // The label with `text` (already translated) in the page's font, and the empty list; a failed
  // creation is fatal.
  void create_label_and_combo(const wchar_t* text);
  // The take-over entry (translated), then `entries`, then the list's font; chooses position `selection`
  // among them, or with -1 the stored name, appended: a choice absent right now (an unplugged device, a
  // renamed profile) stays chosen.
  void fill_combo(const std::vector<std::wstring>& entries, int selection, const std::wstring& stored);
  // Reads the list into the settings.
  virtual void commit() = 0;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// The text of the list's chosen entry.
inline std::wstring combo_text(HWND combo) {
  const int length = ::GetWindowTextLengthW(combo);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(combo, text.data(), length + 1)));
  return text;
}

}  // namespace g_t
