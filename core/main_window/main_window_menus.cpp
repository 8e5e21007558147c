// The main window's share of the panes' menus: its rows in their "メイン" and "モード" menus, the check
// marks that follow the layout, the pins and the settings, and the shortcut texts. UI thread.
#include "core/main_window/command_ids.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "panes/filelist/pane/filelist_window.h"
#include "player/pane/player_window.h"
#include "ui/device/language.h"
#include "ui/widgets/menus/menubar.h"

namespace g_t {

namespace {

// Appends one row at the end of `menu`. A `state` of 1 checks the row and 0 leaves it unchecked;
// update_ui() also uses -1 for the pins in bare layouts.
void add_row(popupmenu_t* menu, const wchar_t* text, int id, int image = -1, int state = 0,
             popupmenu_t* sub = nullptr) {
  popupmenu_t::item_t item;
  item.text = text;
  item.id = id;
  item.image = image;
  item.state = state;
  item.sub = sub;
  menu->items.push_back(std::move(item));
}

void add_separator(popupmenu_t* menu) { add_row(menu, L"", -1); }

// Every row of `menu` and its submenus, depth first.
template <class F>
void for_each_row(popupmenu_t* menu, F&& f) {
  // `f` sees a row before the rows of its submenu and may change it through the reference. It must
  // not add rows to the menu being walked, which could invalidate the loop's iterators.
  for (popupmenu_t::item_t& item : menu->items) {
    f(item);
    if (item.sub) for_each_row(item.sub, f);
  }
}

// The first row of `bar` among `ids`; null when it has none of them.
popupmenu_t::item_t* first_row(menubar_t* bar, const int (&ids)[3]) {
  // The order of `ids` decides, not the order of the rows in the bar.
  for (int id : ids)
    if (popupmenu_t::item_t* item = bar->get_pm_item(id)) return item;
  return nullptr;
}

}  // namespace

// Appends the rows to whatever `menu` already holds. The check marks set here show the settings at
// build time; update_main_item() and check_language() change them later.
void main_window_t::add_main_item(popupmenu_t* menu) {
  const language_t* texts = language_t::inst();
  const config_params_t* config = config_params_t::inst();
  add_row(menu, texts->get_text(L"新しいウィンドウ"), command_id::new_window);
  add_separator(menu);
  add_row(menu, texts->get_text(L"ウィンドウを閉じる"), command_id::close_window);
  add_separator(menu);
  add_row(menu, texts->get_text(L"設定"), command_id::settings);

  auto* languages = new popupmenu_t(menu->hwnd(), this);
  if (menu->strip) languages->set_image(menu->strip.get(), menu->strip_gray.get());
  const std::vector<std::wstring>& files = texts->languages();
  // Each language takes one id of the reserved range, so the range caps the rows: with room for 20
  // ids and 25 language files, the first 20 get a row. Without the cap, later rows would run into
  // ids outside the range.
  const int rows = std::min<int>(static_cast<int>(files.size()), command_id::language_last - command_id::language_first + 1);
  // Row i gets language_first + i, so an id leads back to the file's position in languages(). The
  // comparison with the current language ignores case.
  for (int i = 0; i < rows; ++i)
    add_row(languages, files[i].c_str(), command_id::language_first + i, -1,
            ::lstrcmpiW(files[i].c_str(), config->lang.c_str()) == 0 ? 1 : 0);
  languages->update();
  add_row(menu, L"languages", 0, -1, 0, languages);

  add_row(menu, texts->get_text(L"シェル通知を受け取る"), command_id::change_notify, -1, config->change_notify ? 1 : 0);
  add_row(menu, texts->get_text(L"バージョン情報"), command_id::version);
  add_separator(menu);
  add_row(menu, texts->get_text(L"アプリケーションを終了"), command_id::exit_program);
}

// Both rows start unchecked; update_ui() sets their marks from the current layout.
void main_window_t::add_mode_item(popupmenu_t* menu) {
  const language_t* texts = language_t::inst();
  add_row(menu, texts->get_text(L"ツリー"), command_id::tree_pin, 26);
  add_row(menu, texts->get_text(L"プレイリスト"), command_id::playlist_pin, 35);
}

// The panes keep ownership of the bars, so the pointers must not outlive them. All three panes
// must exist before this is called.
std::vector<menubar_t*> main_window_t::menubars() const {
  return {filelist_window->menubar.get(), viewer_window->menubar.get(), player_window->menubar.get()};
}

void main_window_t::update_ui() {
  // The layout number holds the pane in its upper part and a variant in its lowest bit: 2 and 3
  // both give kind 1, the viewer. Layouts 3 and 5 are the bare ones, layout 1 is not.
  const int kind = layout / 2;
  const bool bare = layout == 3 || layout == 5;
  for (menubar_t* bar : menubars()) {
    if (popupmenu_t::item_t* item = first_row(bar, command_id::show_filer)) item->state = kind == 0 ? 1 : 0;
    if (popupmenu_t::item_t* item = first_row(bar, command_id::show_viewer)) item->state = kind == 1 ? 1 : 0;
    if (popupmenu_t::item_t* item = first_row(bar, command_id::show_player)) item->state = kind == 2 ? 1 : 0;
    // A bar without this row gives null and is skipped. In a bare layout the row gets -1 whatever
    // the stored pin says; otherwise the mark follows the pin stored for this very layout.
    if (popupmenu_t::item_t* item = bar->get_pm_item(command_id::tree_pin))
      item->state = bare ? -1 : (layouts[layout].tree_pin ? 1 : 0);
    if (popupmenu_t::item_t* item = bar->get_pm_item(command_id::playlist_pin))
      item->state = bare ? -1 : (layouts[layout].playlist_pin ? 1 : 0);
    // Comes after all the states of this bar are set, so that the update works on the new ones.
    bar->update();
  }
  filelist_window->update_ui();
  player_window->update_ui();
  viewer_window->update_ui();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void main_window_t::update_main_item() {
  const int on = config_params_t::inst()->change_notify ? 1 : 0;
  for (menubar_t* bar : menubars())
    if (popupmenu_t::item_t* item = bar->get_pm_item(command_id::change_notify)) item->state = on;
}

void main_window_t::check_language(int id) {
  // Works like a radio group in two passes: the first clears each language row, the second checks
  // the row with the chosen id. For language_first + 2, all the language rows drop to 0 and then
  // the third goes to 1.
  for (menubar_t* bar : menubars())
    for (menubar_t::item_t& title : bar->items) {
      // A title without a popup menu has no rows to walk.
      if (!title.pm) continue;
      for_each_row(title.pm, [](popupmenu_t::item_t& row) {
        if (command_id::in_range(row.id, command_id::language_first, command_id::language_last)) row.state = 0;
      });
      for_each_row(title.pm, [id](popupmenu_t::item_t& row) {
        if (row.id == id) row.state = 1;
      });
    }
}

// reinit() calls this last, once the panes have been reinitialized.
void main_window_t::update_shortcut() {
  filelist_window->menubar->update_shortcut();
  viewer_window->update_shortcut();
  player_window->update_shortcut();
}

}  // namespace g_t
