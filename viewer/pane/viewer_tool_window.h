// The tool strip across the top of the viewer pane: five button bars that mirror the pane's menu
// checks, the zoom and page sliders and the label of the pages on show. Every button and slider ends
// as a WM_COMMAND to the pane. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/controls/trackbar.h"
#include "ui/widgets/window.h"
#include "viewer/pane/strip_layout.h"
#include "viewer/pane/viewer_command_ids.h"

namespace g_t {

class viewer_window_t;

// Page modes of the tool strip.
constexpr int page_mode_auto = v_auto_page, page_mode_single = v_one_page, page_mode_spread = v_two_pages;

// Messages of the strip's sliders.
constexpr UINT zoom_moved_message = WM_APP + 10, page_moved_message = WM_APP + 11;
constexpr UINT zoom_tip_message = WM_APP + 101, page_tip_message = WM_APP + 102;

class viewer_tool_window_t : public toolkit_window_t {
 public:
  explicit viewer_tool_window_t(viewer_window_t* vw);
  ~viewer_tool_window_t() override;

  // The button with command `id` in the five bars, first bar first; null when none has it.
  toolbar_t::item_t* get_tl_item(int id) const;
  // The height the strip needs at a client width: one to five rows.
  int calc_height(int width) const;
  // Single page when its button is pressed, else spread when that one is, else auto.
  int get_page_mode() const;
  bool is_right_to_left() const { return state_of(v_right_to_left) == 1; }
  bool is_lupe() const { return state_of(v_lupe) == 1; }
  bool is_fit() const { return state_of(v_fit_for_window) != 0; }
  // The pane's "cover alone" menu check.
  bool is_cover_one_page() const;
  // The zoom the view applies: -1 for the plain fit, else the level of the zoom slider in percent.
  int get_zoom() const;
  int zoom_pos() const { return zoom->pos; }
  // The buttons follow the pane's menu checks; the page slider the reading direction.
  void update_ui();
  void render();
  void render(HDC dc);
  void change_dpi(int new_dpi) override;
  void reset();
  // What the page label reads now.
  std::wstring label_text() const;

  viewer_window_t* vw;
  std::unique_ptr<toolbar_t> toolbar1, toolbar2, toolbar3, toolbar4, toolbar5;
  std::unique_ptr<trackbar_t> trackbar;  // the pages
  std::unique_ptr<trackbar_t> zoom;
  font_t font;
  int zoom_width = 100;
  int page_width = 200;
  back_dc_t page_dc{16};

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int state_of(int id) const;
  strip_widths_t widths() const;
  void layout(int width);
  void write_tip(bool for_zoom, int pos, wchar_t* buffer);
};

}  // namespace g_t
