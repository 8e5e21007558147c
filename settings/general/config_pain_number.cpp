// The shared number page: building its labels and fields, layout, and storing the values. UI thread.
#include "settings/general/config_pain_number.h"

#include <string>

#include "core/base/trace.h"
#include "ui/device/step.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Builds and runs a settings page made of rows, each with a label and a drag field for one integer
// setting. The constructor creates a row for each number_value_t and loads its stored value;
// place() moves the rows when the page is resized. Any WM_COMMAND, like a commit, stores all
// fields and then calls apply(), the hook for pages whose values take effect at once. The
// constructor and place() compute the same positions, so a change of spacing has to be made in
// both.
constexpr int field_width = 100, row_height = 16;

}  // namespace

config_pain_number_t::config_pain_number_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name,
                                           layout_t layout, std::initializer_list<number_value_t> values)
    : config_pane_t(mw, parent, class_name), layout(layout) {
  TRACE_ENTER();
  // The other pages leave the font unset, so that their labels use the stock GUI font.
  if (layout != label_left) font.set(18, 0, nullptr);
  config_params_t* settings = pane_settings();
  int row = 0;
  for (const number_value_t& value : values) {
    // The second row starts at 80 when labels stand above their fields and at 48 otherwise.
    const int y = layout == label_above ? 16 + 64 * row : 16 + 32 * row;
    const wchar_t* text = layout == memory ? value.label : language_t::inst()->get_text(value.label);
    const std::string creation = std::string(value.label_member) + " = ::CreateWindowEx( 0, L\"STATIC\", ... )";
    field_t field;
    field.label = create_control(L"STATIC", text, WS_CHILD | WS_VISIBLE, 0, creation.c_str());
    int field_x = 132;
    if (layout == memory) {
      ::MoveWindow(field.label, 16, y, 150, row_height, FALSE);
      // The label ends at 166, the field runs from 182 to 282 and the unit starts at 298.
      field_x = 182;
      // A std::string cannot be built from null, so each value of a memory page must name its
      // unit_member.
      const std::string unit = std::string(value.unit_member) + " = ::CreateWindowEx( 0, L\"STATIC\", L\"MB\", ... )";
      field.unit = create_control(L"STATIC", L"MB", WS_CHILD | WS_VISIBLE, 0, unit.c_str());
      ::MoveWindow(field.unit, 298, y, 50, row_height, FALSE);
      ::SendMessageW(field.unit, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    } else if (layout == label_above) {
      ::MoveWindow(field.label, 16, y, 150, row_height, FALSE);
      field_x = 16;
    }
    ::SendMessageW(field.label, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // A field below its label sits 32 lower: at 48 in the first row and 112 in the second, as in
    // place().
    const int field_y = layout == label_above ? y + 32 : y;
    field.input = std::make_unique<dragging_input_t>(mw, handle.get(), field_x, field_y, field_width, row_height);
    field.input->min = value.min;
    field.input->max = value.max;
    field.input->set_value(settings->*value.setting);
    field.input->id = row;
    field.setting = value.setting;
    // Moved, because the unique_ptr makes a field_t impossible to copy.
    fields.push_back(std::move(field));
    ++row;
  }
}

// The drag fields are children of the pane's window, so they are destroyed while that window still
// exists.
config_pain_number_t::~config_pain_number_t() {
  for (field_t& field : fields) field.input.reset();
  destroy_window();
}

void config_pain_number_t::store() {
  config_params_t* settings = pane_settings();
  for (const field_t& field : fields) settings->*field.setting = static_cast<int>(field.input->get_value());
}

// Memory pages match neither branch and keep the positions set at construction. The width matters
// only for label_above, whose labels stretch with the page.
void config_pain_number_t::place(int width) {
  for (size_t row = 0; row < fields.size(); ++row) {
    const field_t& field = fields[row];
    const int r = static_cast<int>(row);
    if (layout == label_left) {
      ::MoveWindow(field.label, 16, 16 + 32 * r, 100, row_height, TRUE);
      ::MoveWindow(field.input->hwnd(), 132, 16 + 32 * r, field_width, row_height, TRUE);
    } else if (layout == label_above) {
      ::MoveWindow(field.label, 16, 16 + 64 * r, width - 32, row_height, TRUE);
      ::MoveWindow(field.input->hwnd(), 16, 48 + 64 * r, field_width, row_height, TRUE);
    }
  }
}

LRESULT config_pain_number_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case pane_commit_message:
      // Before apply(), which is meant to work from the new values.
      store();
      apply();
      break;
    case WM_SIZE:
      place(LOWORD(lparam));
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
