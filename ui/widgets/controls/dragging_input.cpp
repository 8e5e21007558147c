// Number field: construction, the value during a drag and committing a value. UI thread.
#include "ui/widgets/controls/dragging_input.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "ui/device/step.h"
#include "ui/widgets/controls/number_text.h"

namespace g_t {

namespace {
// Builds the number field with its hidden edit box and works out its value. The committed mantissa
// and the distance of a running drag are kept apart: get_value adds them on each call and clamps
// the sum to the limits, while set_value stores a new mantissa and zeroes the distance. So a drag
// past a limit holds there and comes back with the mouse, the committed value untouched. Setting a
// value tells nobody; the input code calls notify after a change.
const dragging_input_t::variant_t integer_variant = {
    L"dragging_input_t", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_TABSTOP,
    "handle = ::CreateWindow( L\"dragging_input_t\", L\"\", WS_CHILD|WS_CLIPCHILDREN|WS_VISIBLE| WS_TABSTOP, x, y, "
    "w, h, parent, NULL, ::GetModuleHandle( nullptr ), nullptr )",
    true};
}  // namespace

dragging_input_t::dragging_input_t(main_window_base_t* mw, HWND parent, int x, int y, int w, int h)
    : dragging_input_t(integer_variant, mw, parent, x, y, w, h) {}

dragging_input_t::dragging_input_t(const variant_t& variant, main_window_base_t* mw, HWND parent, int x, int y, int w,
                                   int h)
    : mw(mw) {
  // Set before create, because the edit box's subclass procedure already reads it when create
  // sends WM_SETFONT.
  wid = window_index_of(mw);
  swallows_key_menu = false;
  create(variant, parent, x, y, w, h);
}

void dragging_input_t::create(const variant_t& variant, HWND parent, int x, int y, int w, int h) {
  TRACE_ENTER();
  w = (w + cell_w - 1) / cell_w * cell_w;
  window_class_t options;
  // Without CS_DBLCLKS the field would get no WM_LBUTTONDBLCLK, which opens the edit box on the
  // current value.
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  options.cursor = ::LoadCursorW(nullptr, IDC_SIZENS);
  options.class_cursor = variant.class_cursor;
  register_class(variant.class_name, options);
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  TRACE_AS(handle.reset(::CreateWindowExW(0, variant.class_name, L"", variant.style, x, y, w, h, parent, nullptr, module,
                                          nullptr)),
           variant.creation_text);
  subclass();
  font.set(12, 0, L"MS Gothic");
  back_dc.resize(w, h);
  // A child of the field, so that its EN_UPDATE arrives there as WM_COMMAND; without WS_VISIBLE it
  // stays hidden until open_edit.
  TRACE(edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER, 0, 0, w, h, handle.get(), nullptr, module,
                                 nullptr));
  ::SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  message_hook_mgr_t::inst()->attach(this);
  ::SetWindowSubclass(edit, subclass_proc_edit, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
}

dragging_input_t::~dragging_input_t() {
  message_hook_mgr_t::inst()->detach(this);
  // The subclass goes first, or the WM_KILLFOCUS of a focused box being destroyed would run
  // end_edit, which can notify the parent from a destructor.
  if (::IsWindow(edit)) {
    ::RemoveWindowSubclass(edit, subclass_proc_edit, 1);
    ::DestroyWindow(edit);
  }
  destroy();
}

void dragging_input_t::message_hook(MSG*) {
  // Nothing to watch: the hook only holds the field's main window for the message's time.
  wid_scope_t scope(wid);
}

// With 1234 committed, digit 2 dragged and the mouse 25 pixels down, (25 + 7) >> 4 gives 2 steps
// of 100: 1434.
int64_t dragging_input_t::get_value() const {
  const int64_t steps = (drag_dy + 7) >> 4;  // one step per 16 pixels: the first at 9 down or 8 up
  const int64_t unit = drag_digit > 0 ? pow10_saturated(static_cast<int>(std::min<int64_t>(drag_digit, 64))) : 1;
  const int64_t high = upper(), low = lower();
  int64_t delta, result;
  // A sum outside 64 bits lies beyond a limit as well; the drag's direction tells which.
  if (__builtin_mul_overflow(steps, unit, &delta) || __builtin_add_overflow(value, delta, &result))
    return steps > 0 ? high : low;
  if (result >= high) return high;
  if (result <= low) return low;
  return result;
}

int64_t dragging_input_t::whole_samples(int64_t x) const {
  return static_cast<int64_t>(static_cast<double>(x) * std::pow(10.0, -decimals) * rate / 340000.0);
}

void dragging_input_t::device_restored() {
  toolkit_window_t::device_restored();
  painted_ = false;
}

void dragging_input_t::set_value(int64_t v) {
  if (v != min && v != max) {
    // Beyond 2^52 neighbouring mantissas print alike: take the middle of those that do.
    const double unit = std::pow(10.0, -decimals);
    auto shown = [unit](int64_t x) { return static_cast<double>(x) * unit; };
    int64_t low = v, high = v;
    while (low > 0 && shown(low - 1) == shown(low)) --low;
    while (high < max && shown(high + 1) == shown(high)) ++high;
    v = low + (high - low) / 2;
  }
  // At rate 48000 and no decimals, 15 to 21 mm all take 2 samples, so 20 becomes 15.
  if (rate != 0) {
    // Sound travels 340000 mm/s: the smallest distance with the same whole number of samples.
    while (v > 0 && whole_samples(v - 1) == whole_samples(v)) --v;
  }
  value = v;
  drag_dy = 0;
  value = std::min(value, max);
  value = std::max(value, min);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

int dragging_input_t::column_at(int x) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  return (rc.right - x) / cell_w;
}

int dragging_input_t::column_of_digit(int64_t digit) const {
  // With two decimals, digits 0 and 1 keep their columns, the point has column 2 and digit 2 moves
  // to column 3.
  return static_cast<int>(decimals > 0 && digit >= decimals ? digit + 1 : digit);
}

// SendMessage returns only after the parent has handled the message, so the new value must be in
// place before the call.
void dragging_input_t::notify() {
  ::SendMessageW(::GetParent(handle.get()), WM_COMMAND, id, reinterpret_cast<LPARAM>(this));
}

}  // namespace g_t
