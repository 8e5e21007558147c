// The menus every pane's menu bar starts with. UI thread.
#include "ui/widgets/menus/pane_menus.h"

#include "ui/device/dx11.h"
#include "ui/device/language.h"

namespace g_t {

// Creates the bar and its two menus, letting the pane host fill each menu with rows before it is
// laid out.
std::unique_ptr<menubar_t> make_pane_menubar(pane_host_t* mw) {
  auto bar = std::make_unique<menubar_t>(mw->get_handle(), mw);
  const language_t* texts = language_t::inst();
  dx11_t* device = dx11_t::inst();
  auto add = [&](const wchar_t* title, void (pane_host_t::*fill)(popupmenu_t*)) {
    auto* menu = new popupmenu_t(bar->hwnd(), mw);
    menu->set_image(device->d2d_img16_bmp.get(), device->d2d_img16_g_bmp.get());
    (mw->*fill)(menu);
    menu->update();
    // The bar owns the menu from here on and deletes it in its destructor.
    bar->items.push_back({texts->get_text(title), menu});
  };
  add(L"メイン", &pane_host_t::add_main_item);
  add(L"モード", &pane_host_t::add_mode_item);
  // Until this runs the title widths are 0 and no title can be hit.
  bar->update();
  return bar;
}

}  // namespace g_t
