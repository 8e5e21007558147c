// Toolbars and menus built from tables of command rows. UI thread.
#include "ui/widgets/menus/command_rows.h"

#include <utility>

#include "ui/device/dx11.h"
#include "ui/device/language.h"

namespace g_t {

// Turns tables of command rows into toolbar buttons or menu rows, one item per table row in table
// order, with the shown text taken from the language table.
std::unique_ptr<toolbar_t> make_toolbar(main_window_base_t* mw, HWND parent, const command_row_t* rows, size_t n) {
  dx11_t* dx = dx11_t::inst();
  auto bar = std::make_unique<toolbar_t>(mw, parent);
  bar->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  for (size_t i = 0; i < n; ++i) {
    toolbar_t::item_t item;
    if (rows[i].text) item.text = language_t::inst()->get_text(rows[i].text);
    item.id = rows[i].id;
    item.image = rows[i].image;
    bar->items.push_back(std::move(item));
  }
  return bar;
}

// Nothing here measures the rows, so the menu's update has to run afterwards to lay them out; rows
// already in the menu stay in front.
void add_menu_rows(popupmenu_t* menu, const command_row_t* rows, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    popupmenu_t::item_t item;
    item.text = rows[i].text ? language_t::inst()->get_text(rows[i].text) : L"";
    item.id = rows[i].id;
    item.image = rows[i].image;
    menu->items.push_back(std::move(item));
  }
}

}  // namespace g_t
