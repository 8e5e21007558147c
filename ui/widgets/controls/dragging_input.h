// Drag-to-change number field: a row of digit glyphs whose digits roll like a drum while the mouse drags
// them; the wheel and typing change the value too. The value is a 64-bit mantissa shown with `decimals`
// places. Every change goes to the parent as WM_COMMAND (wParam `id`, lParam the field). UI thread.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/async/message_hook.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/window.h"

namespace g_t {

class dragging_input_t : public toolkit_window_t, public message_hook_t {
 public:
  // The width is raised to the next multiple of the 8-pixel glyph cell.
  dragging_input_t(main_window_base_t* mw, HWND parent, int x, int y, int w, int h);
  ~dragging_input_t() override;

  // The value shown, a running drag included, within the limits.
  int64_t get_value() const;
  // Commits a value (no notification).
  virtual void set_value(int64_t v);
  // Takes the typed text from the edit box.
  void end_edit();
  void message_hook(MSG* msg) override;
  // The next paint draws again: what the buffer holds may be what a lost device left.
  void device_restored() override;

  main_window_base_t* mw;
  font_t font;            // of the edit box
  int64_t value = 0;      // committed mantissa
  int64_t drag_dy = 0;    // vertical distance of the running drag, down positive
  int64_t drag_digit = -1;  // power of ten of the dragged digit; -1 none
  bool dragging = false;
  int start_x = 0, start_y = 0;
  int64_t max = 100000;
  int64_t min = 0;
  int decimals = 0;
  HWND edit = nullptr;  // hidden EDIT used for typing
  int id = 0;           // wParam of every notification; set by the owner
  back_dc_t back_dc{8};
  int wheel_rest = 0, wheel_dir = 0;
  int rate = 0;  // sampling rate for snapping distances to whole samples; 0 off

  static constexpr int cell_w = 8, cell_h = 16;  // glyph cell, fixed at every DPI

  // What the two variants' windows differ in.
  struct variant_t {
    const wchar_t* class_name;
    DWORD style;
    const char* creation_text;
    bool class_cursor;  // IDC_SIZENS; without it the field sets the cursor per column
  };

 protected:
  dragging_input_t(const variant_t& variant, main_window_base_t* mw, HWND parent, int x, int y, int w, int h);

  // The limits at the value's own decimal places.
  virtual int64_t upper() const { return max; }
  virtual int64_t lower() const { return min; }
  virtual bool allows_minus() const { return false; }
  // A press on the decimal point's column.
  virtual void press_point();
  // A mouse move that the variant handles itself (a point drag); true when handled.
  virtual bool move_point(int x) { return false; }
  virtual void after_move(int x) {}
  // One wheel step of `unit` up or down.
  virtual void wheel_step(int64_t unit, bool up);
  // Drawn over the digits (the disabled veil).
  virtual void draw_over(HDC dc, const RECT& rc) {}

  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_message_edit(UINT message, WPARAM wparam, LPARAM lparam);
  // Glyph column under client x, counted from the right edge.
  int column_at(int x) const;
  // The column that shows digit `digit` (the point takes one column).
  int column_of_digit(int64_t digit) const;
  void notify();
  // Whole samples that distance x (mantissa at `decimals` places, in millimetres) takes at `rate`.
  int64_t whole_samples(int64_t x) const;

 private:
  void create(const variant_t& variant, HWND parent, int x, int y, int w, int h);
  void press(int x, int y);
  void move(int x, int y);
  void release();
  void wheel(WPARAM wparam, LPARAM lparam);
  // Whether the screen point of a wheel message lies on the field.
  bool pointer_inside(LPARAM screen_point) const;
  void open_edit(const wchar_t* text, bool select_all);
  void filter_edit_text();
  // The field's picture, with GDI (see number_cells.h).
  void draw(HDC dc, const RECT& rc);
  static LRESULT CALLBACK subclass_proc_edit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                             DWORD_PTR data);
  bool editing_ = false;  // the edit box is open; its text is taken once
  // What the field's picture depends on: a paint whose look equals the last one copies the back buffer
  // (a scrolled editor moves hundreds of fields, and each would draw its drum again).
  struct look_t {
    int64_t shown, drag_dy, drag_digit;
    int decimals;
    bool focused, enabled;
    LONG width, height;
    bool operator==(const look_t&) const = default;
  };
  look_t look() const;
  look_t painted_look_ = {};
  bool painted_ = false;
};

}  // namespace g_t
