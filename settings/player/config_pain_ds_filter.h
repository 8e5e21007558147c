// The settings window's page "DSフィルタプロファイルの編集": lists the DirectShow filters registered on the
// system by category, assembles an ordered list of filter names and saves, loads or deletes filter
// profiles by name. Saves and deletes change the settings' profile list at once. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_player_ds_filter_t : public config_pane_t {
 public:
  config_pain_player_ds_filter_t(main_window_base_t* mw, HWND parent);

  // The 24 categories the chooser offers after "all filters", in chooser order.
  static const std::vector<std::pair<GUID, std::wstring>>& category_table();

  font_t font;  // never set: the stock GUI font
  HWND categ_combo = nullptr;
  HWND all_filters = nullptr;
  HWND filters = nullptr;
  HWND add_btn = nullptr;
  HWND remove_btn = nullptr;
  HWND save_btn = nullptr;
  HWND load_btn = nullptr;
  HWND delete_btn = nullptr;
  HWND combo = nullptr;  // the profile name box; its list holds the profile names
  std::vector<std::pair<GUID, std::wstring>> table;

  // Control ids of the buttons and the two combo boxes.
  static constexpr int add_id = 1, remove_id = 2, save_id = 3, load_id = 4, delete_id = 5, name_id = 10,
                       category_id = 11;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void fill_all_filters();
  // False when the name stands in `filters` already (in any letter case).
  bool add_filter();
  void remove_filter();
  void save_profile();
  void load_profile();
  void delete_profile();
  // The name box's text, cut to 511 characters.
  std::wstring profile_name() const;
  void place(int width, int height);
};

}  // namespace g_t
