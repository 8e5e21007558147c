// The settings window's number pages: one or two integer settings each, shown in drag fields, stored
// into the settings on every change and on every commit. One shared piece, the ten page types beside
// it; the player's and the plug-ins' time-out pages reuse the piece. UI thread.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/dragging_input.h"

namespace g_t {

// One setting of a number page.
struct number_value_t {
  const wchar_t* label;        // looked up unless the page shows its texts as they stand
  const char* label_member;    // the label's name, quoted when its creation fails
  int config_values_t::*setting;
  int min, max;
  const char* unit_member = nullptr;  // the memory page's "MB" label
};

class config_pain_number_t : public config_pane_t {
 public:
  enum layout_t {
    label_left,   // label at x 16, field at x 132, one row per value 32 apart
    memory,       // wider labels with a "MB" unit, placed once; texts untranslated, the pane's font
    label_above,  // long labels above their fields, the pane's font
  };
  struct field_t {
    HWND label = nullptr;
    HWND unit = nullptr;  // memory layout only
    std::unique_ptr<dragging_input_t> input;
    int config_values_t::*setting = nullptr;
  };

  config_pain_number_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name, layout_t layout,
                       std::initializer_list<number_value_t> values);
  ~config_pain_number_t() override;

  // Every field's value into its setting.
  void store();

  layout_t layout;
  font_t font;
  std::vector<field_t> fields;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // After a store: what the page makes of its new values at once.
  virtual void apply() {}

 private:
  void place(int width);
};

// "ファイラ" / "サムネイル読み込み": the file lists' thumbnail loader threads, applied at once.
class config_pain_filelist_threads_size_t : public config_pain_number_t {
 public:
  config_pain_filelist_threads_size_t(main_window_base_t* mw, HWND parent);

 protected:
  void apply() override;
};

class config_pain_filelist_memory_t : public config_pain_number_t {
 public:
  config_pain_filelist_memory_t(main_window_base_t* mw, HWND parent);
};

class config_pain_viewer_preload_t : public config_pain_number_t {
 public:
  config_pain_viewer_preload_t(main_window_base_t* mw, HWND parent);
};

class config_pain_viewer_timeout_t : public config_pain_number_t {
 public:
  config_pain_viewer_timeout_t(main_window_base_t* mw, HWND parent);
};

class config_pain_player_timeout_t : public config_pain_number_t {
 public:
  config_pain_player_timeout_t(main_window_base_t* mw, HWND parent);
};

class config_pain_susie_timeout_t : public config_pain_number_t {
 public:
  config_pain_susie_timeout_t(main_window_base_t* mw, HWND parent);
};

class config_pain_viewer_lupe_t : public config_pain_number_t {
 public:
  config_pain_viewer_lupe_t(main_window_base_t* mw, HWND parent);
};

class config_pain_anime_pic_t : public config_pain_number_t {
 public:
  config_pain_anime_pic_t(main_window_base_t* mw, HWND parent);
};

class config_pain_pic_time_t : public config_pain_number_t {
 public:
  config_pain_pic_time_t(main_window_base_t* mw, HWND parent);
};

class config_pain_thumb_time_t : public config_pain_number_t {
 public:
  config_pain_thumb_time_t(main_window_base_t* mw, HWND parent);
};

}  // namespace g_t
