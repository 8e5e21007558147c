// Menu bar: creation, metrics, titles and their geometry, item lookup. UI thread.
#include "ui/widgets/menus/menubar.h"

#include <utility>

#include "core/base/text_utils.h"
#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

// Builds the bar window and keeps the title widths from which the bar's geometry is computed. The
// widths are set in update, and hit_test, get_rect and get_item_pos_x add them up from the left,
// so update must run again after a change of titles, font or DPI. DPI changes, shortcut changes
// and row lookups are passed on to the titles' menus.
menubar_t::menubar_t(HWND parent, main_window_base_t* mw) : parent(parent), mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  register_class(L"menubar_t", {});
  PROG_TRACE(handle.reset(::CreateWindowExW(0, L"menubar_t", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindow( L\"menubar_t\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, nullptr, "
             "::GetModuleHandle( nullptr ), nullptr ) )");
  rt = dx11_t::inst()->d2d_render_target.get();
  PROG_AS("back_dc.resize( 16, 16 );", back_dc.resize(16, 16));
  PROG_AS("message_hook_mgr_t::inst()->attach( this );", message_hook_mgr_t::inst()->attach(this));
  subclass();
}

menubar_t::~menubar_t() {
  message_hook_mgr_t::inst()->detach(this);
  // Each pointer is nulled before its menu is deleted, so code reached meanwhile that walks the
  // items skips it.
  for (item_t& item : items) delete std::exchange(item.pm, nullptr);
  release_glow();
  destroy();
}

void menubar_t::update() {
  HDC dc = ::GetDC(handle.get());
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  for (item_t& item : items) {
    RECT rc = {0, 0, 0, 0};
    ::DrawTextW(dc, item.title.c_str(), static_cast<int>(item.title.size()), &rc,
                DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // The padding on both sides is part of the title: a text 40 wide with pad_x 8 makes a title 56
    // wide.
    item.width = rc.right - rc.left + 2 * pad_x;
  }
  ::SelectObject(dc, old_font);
  ::ReleaseDC(handle.get(), dc);
  for (item_t& item : items)
    if (item.pm) item.pm->update();
}

void menubar_t::update_shortcut() {
  for (item_t& item : items)
    if (item.pm) item.pm->update_shortcut();
  update();
}

void menubar_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  font.set(scale(18));
  text_h = get_font_height(font.get());
  pad_x = scale(8);
  pad_y = scale(4);
  // Needs the new font and padding set above. It also lays out the menus at their old scale, which
  // the loop below replaces.
  update();
  for (item_t& item : items)
    if (item.pm) item.pm->change_dpi(new_dpi);
}

void menubar_t::reset() {
  release_glow();
  for (item_t& item : items)
    if (item.pm) item.pm->reset();
}

void menubar_t::release_glow() {
  if (shadow) std::exchange(shadow, nullptr)->release();
}

// The first match in title order wins. The pointer leads into a menu's item vector, so adding or
// removing rows there can invalidate it.
popupmenu_t::item_t* menubar_t::get_pm_item(int id) {
  for (item_t& item : items)
    if (item.pm)
      if (popupmenu_t::item_t* found = item.pm->get_item(id)) return found;
  return nullptr;
}

int menubar_t::get_item_pos_x(int index) const {
  int x = 0;
  // Widths 50 and 60 give 0, 50 and 110 for index 0, 1 and 2; a larger index also stops at 110.
  for (int i = 0; i < index && i < static_cast<int>(items.size()); ++i) x += items[i].width;
  return x;
}

int menubar_t::hit_test(int x, int y) const {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const POINT p = {x, y};
  if (!::PtInRect(&client, p)) return -1;
  int x0 = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // The right edge is excluded, so neighbours share no pixel: with widths 50 and 60, x 49 is
    // title 0 and x 50 is title 1.
    if (x >= x0 && x < x0 + items[i].width) return i;
    x0 += items[i].width;
  }
  return -1;
}

void menubar_t::get_rect(int index, RECT* out) const {
  *out = {0, 0, 0, 0};
  // The rectangle stays empty for an index such as -1; glow_around and paint test for that instead
  // of checking the index.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int x = get_item_pos_x(index);
  *out = {x, client.top, x + items[index].width, client.bottom};
}

}  // namespace g_t
