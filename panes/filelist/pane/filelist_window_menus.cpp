// The file-list pane's menu bar: its five menus from one table, and the check marks that follow the
// view and the layout. UI thread.
#include <string>

#include "core/base/trace.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/menus/command_rows.h"

namespace g_t {

namespace {

// The ids in these tables are the ones on_command answers, so a changed id has to be changed in
// both places.
const command_row_t edit_rows[] = {{L"元に戻す", 1061, 4}, {L"やり直し", 1062, 5}, separator_row,
                                   {L"切り取り", 1004, -1}, {L"コピー", 1005, -1}, {L"貼り付け", 1006, -1}};
const command_row_t move_rows[] = {{L"上へ", 1029, 8}, {L"戻る", 1028, 6}, {L"進む", 1027, 7}};
// The view menu's rows are split in two because the size submenu goes between them, and only
// add_row can attach a submenu.
const command_row_t view_rows_before_sizes[] = {{L"アイコン表示", 1030, 37}};
const command_row_t view_rows_after_sizes[] = {
    {L"リスト表示", 1031, 29}, {L"詳細表示", 1032, 30}, separator_row, {L"フルスクリーン", 1060, 16}};
// The closing separator sets the three modes apart from what mw->add_mode_item puts after them.
const command_row_t mode_rows[] = {{L"ファイラモード", 1001, 51},
                                   {L"ビューアモード", 1002, 27},
                                   {L"プレイヤーモード", 1003, 28},
                                   separator_row};
// These starts must agree with the ranges in on_command. Row p of the counts sends 1017 + p, which
// is read there as 1027 minus the id: p = 3 sends 1020 and sets 7 items, so counts[3] has to be 7.
// With more than ten slider positions the size ids would run into the count ids.
constexpr int first_size_command = 1007, first_count_command = 1017;

// The image bitmaps belong to the device; the menu gets bare pointers to them, so the device's
// bitmaps must exist before any menu is made.
popupmenu_t* new_menu(HWND owner, pane_host_t* mw) {
  auto* menu = new popupmenu_t(owner, mw);
  dx11_t* device = dx11_t::inst();
  menu->set_image(device->d2d_img16_bmp.get(), device->d2d_img16_g_bmp.get());
  return menu;
}

// A row with `sub` leads to that submenu; the row for the icon sizes passes id 0, which is no
// command of on_command.
void add_row(popupmenu_t* menu, std::wstring text, int id, popupmenu_t* sub = nullptr) {
  popupmenu_t::item_t item;
  item.text = std::move(text);
  item.id = id;
  item.sub = sub;
  menu->items.push_back(std::move(item));
}

// "%d px" over the sizes, then "%d items" down to "1 item" over the counts. The texts are not translated.
void add_size_rows(popupmenu_t* menu) {
  for (int p = 0; p < filelist_tool_window_t::slider_positions; ++p)
    add_row(menu, std::to_wstring(filelist_tool_window_t::sizes[p]) + L" px", first_size_command + p);
  // A row with empty text and id -1 stands between the sizes and the counts.
  add_row(menu, L"", -1);
  for (int p = 0; p < filelist_tool_window_t::slider_positions; ++p) {
    const int n = filelist_tool_window_t::counts[p];
    add_row(menu, std::to_wstring(n) + (n == 1 ? L" item" : L" items"), first_count_command + p);
  }
}

}  // namespace

// The order of the steps matters: the menu bar comes first because the popups take its window as
// owner, then the popups, then their rows, and last the bar's own entries. Must run before
// update_ui, which uses the menu bar without a check.
void filelist_window_t::build_menus() {
  PROG_AS("menubar = NEW menubar_t( mw->handle, mw );",
          menubar = std::make_unique<menubar_t>(mw->get_handle(), mw));
  // Declared out here because each step below is a block of its own, and a pointer declared inside
  // one would be gone in the next.
  popupmenu_t *main_popup = nullptr, *edit_popup = nullptr, *move_popup = nullptr, *view_popup = nullptr,
              *mode_popup = nullptr, *iconsz_popup = nullptr;
  PROG_AS("main_popup .. iconsz_popup = NEW popupmenu_t( menubar->handle, mw );", {
    main_popup = new_menu(menubar->hwnd(), mw);
    edit_popup = new_menu(menubar->hwnd(), mw);
    move_popup = new_menu(menubar->hwnd(), mw);
    view_popup = new_menu(menubar->hwnd(), mw);
    mode_popup = new_menu(menubar->hwnd(), mw);
    iconsz_popup = new_menu(view_popup->hwnd(), mw);
  });
  PROG_AS("mw->add_main_item( main_popup );", {
    mw->add_main_item(main_popup);
    main_popup->update();
  });
  // Each popup is updated after its last row is in. The size popup is finished before the view
  // popup that refers to it, and the mode popup gets the main window's rows before its update.
  PROG_AS("edit_popup, move_popup, iconsz_popup, view_popup, mode_popup: items", {
    add_menu_rows(edit_popup, edit_rows);
    edit_popup->update();
    add_menu_rows(move_popup, move_rows);
    move_popup->update();
    add_size_rows(iconsz_popup);
    iconsz_popup->update();
    add_menu_rows(view_popup, view_rows_before_sizes);
    add_row(view_popup, language_t::inst()->get_text(L"アイコンサイズ"), 0, iconsz_popup);
    add_menu_rows(view_popup, view_rows_after_sizes);
    view_popup->update();
    add_menu_rows(mode_popup, mode_rows);
    mw->add_mode_item(mode_popup);
    mode_popup->update();
  });
  // The order of these entries is the order of the bar's items, and the bar is updated once, after
  // the last of them.
  PROG_AS("menubar->items: メイン, 編集, 移動, 表示, モード", {
    const language_t* texts = language_t::inst();
    menubar->items.push_back({texts->get_text(L"メイン"), main_popup});
    menubar->items.push_back({texts->get_text(L"編集"), edit_popup});
    menubar->items.push_back({texts->get_text(L"移動"), move_popup});
    menubar->items.push_back({texts->get_text(L"表示"), view_popup});
    menubar->items.push_back({texts->get_text(L"モード"), mode_popup});
    menubar->update();
  });
}

// Recomputes every mark from the view and the layout instead of changing single ones, so it may be
// called after any change and any number of times.
void filelist_window_t::update_ui() {
  // A count of -1 means that the pixel size rules. With count 5 and size 96, only "5 items" is
  // marked, even if 96 is in the size table; with count -1, only the size row for 96 is.
  const int count = view->thumb_count, size = view->thumb_size;
  for (int p = 0; p < filelist_tool_window_t::slider_positions; ++p) {
    if (popupmenu_t::item_t* item = menubar->get_pm_item(first_size_command + p))
      item->state = count == -1 && size == filelist_tool_window_t::sizes[p] ? 1 : 0;
    if (popupmenu_t::item_t* item = menubar->get_pm_item(first_count_command + p))
      item->state = count == filelist_tool_window_t::counts[p] ? 1 : 0;
  }
  if (popupmenu_t::item_t* item = menubar->get_pm_item(1060)) item->state = mw->get_layout() != 0 ? 1 : 0;
  // View modes 0, 1 and 2 belong to commands 1030, 1031 and 1032. An id without a menu item is
  // passed over.
  for (int mode = 0; mode < 3; ++mode)
    if (popupmenu_t::item_t* item = menubar->get_pm_item(1030 + mode)) item->state = view->mode == mode ? 1 : 0;
  tool_window->update_ui();
}

}  // namespace g_t
