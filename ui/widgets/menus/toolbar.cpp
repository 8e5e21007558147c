// Toolbar: creation, metrics, buttons and their geometry, states copied from a menu bar. UI thread.
#include "ui/widgets/menus/toolbar.h"

#include <utility>

#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"
#include "ui/widgets/menus/menubar.h"

namespace g_t {

// Builds the toolbar's child window with its tooltip and keeps the geometry that input and
// painting rely on. Buttons have no stored positions: hit_test, get_rect and calc_size each add up
// cell_width from the left, so all of them follow items, icon and the margins at once. The icon
// size comes from the strip's height and the DPI, and is worked out again whenever either changes.
toolbar_t::toolbar_t(main_window_base_t* mw, HWND parent) : parent(parent), mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"toolbar_t", parent);
  // One tooltip serves every toolbar of the main window.
  HWND overlapped = ::GetAncestor(handle.get(), GA_ROOT);
  PROG_AS("tooltips = NEW tooltips_t( mw, overlapped, true );",
          tooltips = std::make_unique<tooltips_t>(mw, overlapped, true));
  PROG_AS("back_dc.resize( 16, 16 );", back_dc.resize(16, 16));
  PROG_AS("::ShowWindow( handle, SW_SHOW );", ::ShowWindow(handle.get(), SW_SHOW));
}

// The glow was attached to this window's handle, so it is released before the window is destroyed.
toolbar_t::~toolbar_t() {
  tooltips.reset();
  release_glow();
  destroy();
}

// The pointer is cleared before release() runs, so a repeated call finds nothing to release.
void toolbar_t::release_glow() {
  if (shadow) std::exchange(shadow, nullptr)->release();
}

// A press under way is dropped: the button-up that follows finds -1 and sends no command.
void toolbar_t::reset() {
  pressed = right_pressed = hover = -1;
  release_glow();
  tooltips->hide();
}

// `normal` must not be null, as its height is read here. A strip 64 high gives base 16, and icon
// 24 at 144 DPI.
void toolbar_t::set_image(ID2D1Bitmap* normal, ID2D1Bitmap* grey) {
  image = normal;
  grey_image = grey;
  base = static_cast<int>(image->GetPixelSize().height) / 4;
  icon = base * dpi / 96;
}

void toolbar_t::device_restored() {
  toolkit_window_t::device_restored();
  const dx11_t* dx = dx11_t::inst();
  dx->renew(image);
  dx->renew(grey_image);
}

void toolbar_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  margin_x = margin_y = scale(4);
  // Taken from base and not from the old icon, so rounding does not add up over several DPI
  // changes.
  icon = base * dpi / 96;
  tooltips->change_dpi(new_dpi);
}

int toolbar_t::get_idx(int id) const {
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].id == id) return i;
  return -1;
}

// Commands the bar does not have keep their present state.
void toolbar_t::update(menubar_t* bar) {
  for (item_t& item : items) {
    if (item.id == -1) continue;
    if (const popupmenu_t::item_t* found = bar->get_pm_item(item.id)) item.state = found->state;
  }
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// The margins around a face belong to no button. With icon 16 and margins of 4 a cell is 32 wide:
// button 0 answers for x 4 to 27, and the next face starts at 36.
int toolbar_t::hit_test(int x, int y) const {
  const int w = cell();
  int x0 = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].image != -1 && x0 + margin_x <= x && x < x0 + w - margin_x && margin_x < y && y <= w - margin_x)
      return i;
    x0 += cell_width(items[i]);
  }
  return -1;
}

void toolbar_t::get_rect(int index, RECT* out) const {
  *out = {0, 0, 0, 0};
  if (index < 0 || index >= static_cast<int>(items.size()) || items[index].image == -1) return;
  int x0 = 0;
  // For button, separator, button at those sizes, index 2 starts at 32 + 9 = 41 and its face runs
  // from x 45 to 69.
  for (int i = 0; i < index; ++i) x0 += cell_width(items[i]);
  const int w = cell();
  *out = {x0 + margin_x, margin_x, x0 + w - margin_x, w - margin_x};
}

void toolbar_t::get_rect_from_cmd(int id, RECT* out) const {
  *out = {0, 0, 0, 0};
  // There is no early exit, so a later duplicate overwrites the result, while get_idx stops at the
  // first.
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].id == id) get_rect(i, out);
}

SIZE toolbar_t::calc_size() const {
  int width = 0;
  for (const item_t& item : items) width += cell_width(item);
  return {width, cell()};
}

}  // namespace g_t
