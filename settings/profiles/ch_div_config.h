// The profile editor: one window per channel-divider profile that shows every field the crossover uses
// (ways, rate, filter family and precision, crossovers, eight correction bands per way, overshoot,
// delays, volumes, the output matrix, balance, master volume, channel mask, bits and output device), fills
// them from a profile and reads them back into one. It deletes itself when it closes and then leaves the
// profile page's list of open editors. Fixed pixel metrics, a fixed width and a vertical scroll bar.
// UI thread.
//
// The facets: ch_div_config.cpp (construction, the control table, teardown), ch_div_config_params.cpp
// (set_params, get_params, the output list), ch_div_config_enabling.cpp (which fields are enabled) and
// ch_div_config_messages.cpp (painting, scrolling and the window's messages), ch_div_config_edit.cpp (the
// edit cycle: linked crossovers, pushes, OK, Apply, Cancel) and ch_div_config_meter.cpp (the level meter
// and the information box).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/handles.h"
#include "core/settings/ch_div_params.h"
#include "settings/profiles/ch_div_live.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/dragging_input_float.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class ch_div_analyzer_t;

class ch_div_config_t {
 public:
  struct id_t {
    enum : int {
      ok = 1, cancel = 2, apply = 3,
      ways = 4,  // also the sampling-rate list
      enable = 5, bits = 6, output = 7, link = 8,
      hp = 9,   // lower crossover fields
      lp = 10,  // upper crossover fields
      delay = 18, info_edit = 19, filter_type = 22, lp_filter_types = 23, hp_filter_types = 24, mask = 25,
      invs = 26, acc = 27, eq_ls_type = 31,
      analyzer = 100,  // the button under the row labels that opens the response analyzer
    };
  };
  static constexpr int mx = 16, my = 0, h = 24, menu_w = 150, con_w = 192;
  static constexpr int row_h = h + my;  // one row: a line of the scroll bar, and of the wheel
  static constexpr int rates[8] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
  static constexpr int client_w = 1248, first_client_h = 2 * (h + my) + 868;
  static constexpr int meter_w = 210, meter_h = 374;
  static constexpr int meter_x = 6 * mx + menu_w + 4 * con_w;
  static constexpr int band_count = 8, way_count = 4;
  // Band types: which of frequency, Q, bandwidth and gain each one uses.
  struct band_fields_t {
    bool freq, q, bw, gain;
  };
  static constexpr band_fields_t band_fields[8] = {
      {false, false, false, false},  // none
      {true, true, false, true},     // low shelf
      {true, true, false, true},     // high shelf
      {true, false, true, true},     // peeking
      {true, false, true, false},    // band pass
      {true, false, true, false},    // notch
      {true, true, false, false},    // low pass
      {true, true, false, false},    // hi pass
  };

  // Builds and shows the editor for a copy of `profile`, working for main window `mw`.
  ch_div_config_t(main_window_base_t* mw, ch_div_params_t* profile);
  // Leaves the overlay and the profile page's list, then destroys the controls and the window.
  ~ch_div_config_t();
  ch_div_config_t(const ch_div_config_t&) = delete;
  ch_div_config_t& operator=(const ch_div_config_t&) = delete;

  static constexpr UINT_PTR meter_timer = 1, info_timer = 2;

  // Fills every control from `p` (not the title, nor `params`).
  void set_params(ch_div_params_t& p);
  // A whole profile from the controls: `params.name`, the shown fields, and defaults for the rest.
  void get_params(ch_div_params_t* out);

  // The stored profile and every player that uses it return to `params`; the file is not written.
  void cancel_async();
  // Deletes the editor now, or once the outermost running message handler has returned (a box it
  // shows, such as the failed save's, stays until the user ends it).
  void close();
  // The meter bitmap: the scale, and a bar per output channel from the levels of a playback of the profile.
  void draw_back_dc();
  // The information box takes the text of a playback of the profile (empty when none plays it).
  void update_info();

  HWND hwnd() const { return handle.get(); }
  // The scroll range and position.
  int scroll_range() const { return range_; }
  int scroll_pos() const { return pos_; }

  using field_t = std::unique_ptr<dragging_input_float_t>;
  using int_field_t = std::unique_ptr<dragging_input_t>;

  main_window_base_t* mw;
  window_t handle;
  font_t font;
  ch_div_params_t params;  // the profile as opened: what Cancel returns to

  HWND ways_combo = nullptr, out_samp_combo = nullptr, filter_type_combo = nullptr, acc_combo = nullptr;
  HWND lp_filter_types_combo[4] = {}, hp_filter_types_combo[4] = {};
  HWND lp_enable_check[4] = {}, hp_enable_check[4] = {};
  field_t lp_xover[4], lp_q[4], hp_xover[4], hp_q[4];
  HWND link_check[3] = {};
  HWND invs_check[4] = {};
  field_t volume[4];
  int_field_t matrix[8][8];
  field_t balance[2];
  HWND eq_ls_type_combo[8][4] = {};
  field_t eq_ls_freq[8][4], eq_ls_q[8][4], eq_ls_bw[8][4], eq_ls_gain[8][4];
  field_t eq_hi_l[4];
  int_field_t delay[4];
  field_t master_vol;
  HWND mask_check[8] = {};
  HWND bits_combo = nullptr, output_combo = nullptr;
  HWND ok_button = nullptr, cancel_button = nullptr, apply_button = nullptr, analyzer_button = nullptr;
  HWND info_edit = nullptr;

  int content_height = 0;
  int fixed_width = 0;  // the window's width, kept by every resize
  std::vector<std::pair<HWND, POINT>> children;  // every child but the information box, at its first place
  back_dc_t meter{1};
  bool closing = false;  // set by OK: the close that follows restores nothing
  bool pane_gone = false;  // set by the profile page as it goes: the editor no longer reaches it
  ch_div_analyzer_t* analyzer = nullptr;  // owned; clears this pointer when its window closes
  // Where edits go live and where the meter reads; the channel-divider program puts its own in place.
  ch_div_push_target_t* push_target = ch_div_push_target_t::program_target();
  ch_div_meter_source_t* meter_source = ch_div_meter_source_t::program_source();

  // The enabling rules: the filter family's (precision, section lists, crossover Q), and the bands'.
  void apply_filter_type_rule();
  void apply_band_rule();

 private:
  void create_window(const std::wstring& title);
  // The rows of the control table, from y = my down; returns the y below the last row.
  int create_rows();
  HWND create_control(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int ch, int id,
                      const char* expression);
  HWND create_label(const wchar_t* text, int y);
  HWND create_combo(int x, int y, int w, int list_h, int id, std::initializer_list<const wchar_t*> items);
  field_t create_float(int x, int y, int w, int id, int64_t min, int min_dec, int64_t max, int max_dec, int digits);
  void place_link_boxes();
  // The ends of link box j's line: way j's upper crossover frame (A) and way j + 1's lower one (B).
  void link_points(int j, POINT* a, POINT* b) const;
  void fill_output_list();
  void size_to_content();
  void collect_children();
  // The linked crossovers that follow an edit of fields `id`; link box j ticked by the user.
  void follow_links(int id);
  void copy_link(int j);
  // The ways list chose n ways: only the crossovers between ways stay enabled.
  void tick_enable_boxes();
  bool is_check_box(HWND control) const;
  // Rebuilds the profile, pushes it when it differs from the stored one and acts on OK and Apply;
  // false once the editor is to go.
  bool take_edit(int id);
  // Writes the stored profile; tells the user when the file could not be written.
  bool save_stored(const ch_div_params_t& stored);
  void open_analyzer();

  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  // The edit cycle; false when the message is consumed.
  bool on_command(WPARAM wparam, LPARAM lparam);
  void paint();
  void scroll(int request, int thumb);
  void wheel(int delta);
  // What a page of the scroll bar moves: the client height.
  int page_h() const;
  void set_scroll_pos(int pos);
  void update_range();
  void move_children();
  // Client rectangle of a child at its current place.
  RECT child_rect(HWND child) const;
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);

  int range_ = 0, pos_ = 0;
  int wheel_rest_ = 0, wheel_dir_ = 0;
  bool output_listed_ = false;
  int handler_depth_ = 0;        // message handlers of this window running (nested loops add more)
  bool delete_pending_ = false;  // closed inside a handler: deleted when the outermost returns
};

}  // namespace g_t
