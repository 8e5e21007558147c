// The player pane's menus and status line: the menu bar and the context menu, the lists of outputs,
// streams and filter profiles, the check marks that follow the playback, and the status bar's fields.
// UI thread.
#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/pane/player_stream_names.h"
#include "player/pane/player_tool_mappings.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"

namespace g_t {

namespace cmd = player_command;

namespace {

// Builds the menu bar and the context menu and keeps them in step with the view. Both menus have
// their own popup objects for the same lists, so each list is filled twice. create_menus has to
// come first, as the other methods use its pointers unchecked. The update methods for filters,
// outputs and streams rebuild rows when a list changes; update_ui only sets check marks on rows
// that exist, then refreshes the shortcuts, the status bar and the tool. Row ids in these lists
// are a first id plus a number, which run_command takes apart again.
const wchar_t* text_of(const wchar_t* key) { return language_t::inst()->get_text(key); }

popupmenu_t::item_t row(const std::wstring& text, int id, int image = -1, popupmenu_t* sub = nullptr) {
  popupmenu_t::item_t item;
  item.text = text;
  item.id = id;
  item.image = image;
  item.sub = sub;
  return item;
}

// The id -1 is also what update_source_menu looks for to find the end of the stream rows.
popupmenu_t::item_t separator() { return row(L"", -1); }

// Goes down through submenus and resets only state 1; other states stay.
void clear_checks(popupmenu_t* menu) {
  for (auto& item : menu->items) {
    if (item.state == 1) item.state = 0;
    if (item.sub) clear_checks(item.sub);
  }
}

// A row holds its submenu by plain pointer, so the submenu is deleted before the row that leads to
// it is erased.
void delete_row(popupmenu_t* menu, size_t at) {
  delete menu->items[at].sub;
  menu->items.erase(menu->items.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

void player_window_t::create_menus() {
  dx11_t* dx = dx11_t::inst();
  auto make = [&](HWND owner) {
    auto* menu = new popupmenu_t(owner, mw);
    menu->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
    return menu;
  };
  auto kinds = [&](popupmenu_t** d, popupmenu_t** w, popupmenu_t** e, popupmenu_t** c) {
    popupmenu_t* kind = make(nullptr);
    *d = make(nullptr), *w = make(nullptr), *e = make(nullptr), *c = make(nullptr);
    // The order of the rows is the kind number 0 to 3 by which update_ao_menu indexes them; the
    // four lists must exist before they are linked here.
    kind->items = {row(L"direct sound", cmd::direct_sound, -1, *d), row(L"wasapi", cmd::wasapi, -1, *w),
                   row(L"wasapi exclusive", cmd::wasapi_exclusive, -1, *e),
                   row(L"channel divider", cmd::channel_divider, -1, *c)};
    return kind;
  };
  menubar = std::make_unique<menubar_t>(mw->get_handle(), mw);
  HWND bar = menubar->hwnd();

  popupmenu_t* main_menu = make(bar);
  mw->add_main_item(main_menu);
  popupmenu_t* play_menu = make(bar);
  play_menu->items = {row(text_of(L"再生/一時停止"), cmd::play, 19), row(text_of(L"停止"), cmd::stop, 23), separator(),
                      row(text_of(L"前へ"), cmd::prev, 21), row(text_of(L"次へ"), cmd::next, 22)};
  popupmenu_t* view_menu = make(bar);
  view_menu->items = {row(text_of(L"フルスクリーン"), cmd::fullscreen, 16)};
  io_popup = make(bar);
  ds_filter_menu = make(nullptr);
  ao_menu = kinds(&ao_d_menu, &ao_w_menu, &ao_e_menu, &ao_c_menu);
  // update_source_menu relies on exactly these three rows standing last and puts the stream
  // submenus in front of them.
  io_popup->items = {row(text_of(L"DSフィルタプロファイル"), 0, -1, ds_filter_menu),
                     row(text_of(L"DSフィルタグラフビューア"), cmd::graph_viewer),
                     row(text_of(L"オーディオディバイス"), 0, -1, ao_menu)};
  popupmenu_t* mode_menu = make(bar);
  mode_menu->items = {row(text_of(L"ファイラモード"), cmd::filer_mode, 51),
                      row(text_of(L"ビューアモード"), cmd::viewer_mode, 27),
                      row(text_of(L"プレイヤーモード"), cmd::player_mode, 28), separator()};
  mw->add_mode_item(mode_menu);
  menubar->items = {{text_of(L"メイン"), main_menu}, {text_of(L"再生"), play_menu}, {text_of(L"表示"), view_menu},
                    {text_of(L"入出力"), io_popup}, {text_of(L"モード"), mode_menu}};
  for (auto& item : menubar->items) item.pm->update();
  menubar->update();

  popup.reset(make(nullptr));
  ds_filter_popup = make(nullptr);
  ao_popup = kinds(&ao_d_popup, &ao_w_popup, &ao_e_popup, &ao_c_popup);
  // The last separator and the two rows after it are fixed points: update_source_menu inserts and
  // removes stream rows between them.
  popup->items = {row(text_of(L"フルスクリーン"), cmd::fullscreen, 16), separator(),
                  row(text_of(L"再生/一時停止"), cmd::play, 19), row(text_of(L"停止"), cmd::stop, 23), separator(),
                  row(text_of(L"前へ"), cmd::prev, 21), row(text_of(L"次へ"), cmd::next, 22), separator(),
                  row(text_of(L"DSフィルタプロファイル"), 0, -1, ds_filter_popup),
                  row(text_of(L"オーディオディバイス"), 0, -1, ao_popup)};
  popup->update();
}

void player_window_t::update_ui() {
  player_view_t::process_t* p = view->process;
  if (popupmenu_t::item_t* item = menubar->get_pm_item(cmd::play)) item->state = p && p->state == 2 ? 1 : 0;
  // Only layout 5 is checked; the full-screen filer and viewer layouts, 1 and 3, leave the item
  // clear.
  if (popupmenu_t::item_t* item = menubar->get_pm_item(cmd::fullscreen)) item->state = mw->get_layout() == 5 ? 1 : 0;
  for (popupmenu_t* list : {ao_d_menu, ao_w_menu, ao_e_menu, ao_c_menu, ao_d_popup, ao_w_popup, ao_e_popup, ao_c_popup})
    clear_checks(list);
  // Reaches the stream and filter rows and the heads of the output kinds. The top rows of both
  // menus are not touched, so the play and fullscreen marks set above survive.
  for (popupmenu_t* menu : {io_popup, popup.get()})
    for (auto& item : menu->items)
      if (item.sub) clear_checks(item.sub);
  // Marks the output's row and the kind above it, so the choice shows before the submenu is
  // opened. An id the menus do not have yet is passed over.
  for (size_t i = 0; i < view->outputs.size(); ++i) {
    if (!view->outputs[i]->selected) continue;
    const int id = cmd::output_first + static_cast<int>(i);
    for (popupmenu_t* kinds : {ao_popup, ao_menu})
      for (auto& kind : kinds->items)
        if (kind.sub && kind.sub->get_item(id)) kind.sub->get_item(id)->state = 1, kind.state = 1;
  }
  for (const auto& g : view->source_groups)
    for (const auto& s : g->streams) {
      if (!s->selected) continue;
      // The id is built from the stream's own index, not its place in the group, since
      // set_source_stream_async compares that same index.
      const int id = cmd::stream_first + static_cast<int>(s->record.index);
      for (popupmenu_t* menu : {io_popup, popup.get()})
        if (popupmenu_t::item_t* item = menu->get_item(id)) item->state = 1;
    }
  for (popupmenu_t* list : {ds_filter_menu, ds_filter_popup})
    for (auto& item : list->items)
      if (::lstrcmpiW(item.text.c_str(), view->ds_filter_name.c_str()) == 0) item.state = 1;
  popup->update(menubar.get());
  update_shortcut();
  update_statusbar();
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
  if (tool) tool->update_ui();
}

void player_window_t::update_shortcut() {
  menubar->update_shortcut();
  popup->update_shortcut();
}

void player_window_t::update_ds_filter_menu() {
  // The names are copied out so that the settings lock is not held while the menus are rebuilt.
  std::vector<std::wstring> names = config_params_t::inst()->with_lock([](const config_params_t& c) {
    std::vector<std::wstring> out;
    for (const auto& f : c.ds_filters) out.push_back(f->name);
    return out;
  });
  for (popupmenu_t* list : {ds_filter_popup, ds_filter_menu}) {
    list->items.clear();
    list->items.push_back(row(L"none", cmd::filter_first));
    // "none" uses up the first id, so profile 0 gets filter_first + 1. If the range held ten ids,
    // "none" and nine profiles would fit; further ones get no row, which keeps ids out of the next
    // range.
    for (size_t i = 0; i < names.size() && i + 1 <= cmd::filter_last - cmd::filter_first; ++i)
      list->items.push_back(row(names[i], cmd::filter_first + 1 + static_cast<int>(i)));
    for (auto& item : list->items)
      if (::lstrcmpiW(item.text.c_str(), view ? view->ds_filter_name.c_str() : L"") == 0) {
        item.state = 1;
        break;
      }
    list->update();
  }
  update_shortcut();
}

void player_window_t::update_ao_menu() {
  // Bar lists first, context lists second, in the same order of kinds: kind 2 fills lists[2] and
  // lists[6], ao_e_menu and ao_e_popup.
  popupmenu_t* lists[] = {ao_d_menu, ao_w_menu, ao_e_menu, ao_c_menu, ao_d_popup, ao_w_popup, ao_e_popup, ao_c_popup};
  for (popupmenu_t* list : lists) list->items.clear();
  for (popupmenu_t* kinds : {ao_menu, ao_popup})
    for (auto& kind : kinds->items) kind.state = 0;
  for (size_t i = 0; i < view->outputs.size(); ++i) {
    const player_audio_output_t& o = *view->outputs[i];
    int kind = 0;  // direct sound, wasapi, wasapi exclusive, channel divider
    // The record's kind is tested before the name, so a profile named "Wasapi: x" still goes under
    // channel divider. The prefixes are those add_endpoints writes, 10 and 8 characters with the
    // space; a name with neither counts as direct sound.
    if (o.kind == player_audio_output_t::ch_div_kind)
      kind = 3;
    else if (::StrCmpNIW(o.name.c_str(), L"Wasapi-E: ", 10) == 0)
      kind = 2;
    else if (::StrCmpNIW(o.name.c_str(), L"Wasapi: ", 8) == 0)
      kind = 1;
    popupmenu_t::item_t item = row(o.name, cmd::output_first + static_cast<int>(i));
    item.state = o.selected ? 1 : 0;
    lists[kind]->items.push_back(item);
    lists[4 + kind]->items.push_back(item);
    if (o.selected) ao_menu->items[kind].state = ao_popup->items[kind].state = 1;
  }
  ao_menu->change_dpi(dpi);
  ao_popup->change_dpi(dpi);
  for (popupmenu_t* list : lists) list->update();
  ao_menu->update();
  ao_popup->update();
  update_shortcut();
}

void player_window_t::update_source_menu() {
  while (io_popup->items.size() > 3) delete_row(io_popup, 0);
  // Deletes the row before the last two until that row is the separator. With two stream groups
  // the menu has 12 rows: rows 9 and 8 go, then row 7 is the separator and the loop ends.
  while (popup->items.size() >= 3 && popup->items[popup->items.size() - 3].id != -1)
    delete_row(popup.get(), popup->items.size() - 3);
  dx11_t* dx = dx11_t::inst();
  for (const auto& g : view->source_groups) {
    // An empty group would leave front() below without a stream to name the submenu after.
    if (g->streams.empty()) continue;
    // Each menu needs its own submenu, because delete_row deletes the one under its row; a shared
    // one would be deleted twice.
    auto* in_bar = new popupmenu_t(nullptr, mw);
    auto* in_popup = new popupmenu_t(nullptr, mw);
    for (popupmenu_t* menu : {in_bar, in_popup}) {
      menu->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
      for (const auto& s : g->streams) {
        popupmenu_t::item_t item = row(stream_item_text(s->record), cmd::stream_first + static_cast<int>(s->record.index));
        item.state = s->selected ? 1 : 0;
        menu->items.push_back(item);
      }
      menu->update();
    }
    const std::wstring title = stream_type_name(g->streams.front()->record);
    // Inserting before the fixed rows, not at the top, keeps the groups in the view's order.
    io_popup->items.insert(io_popup->items.end() - 3, row(title, 0, -1, in_bar));
    popup->items.insert(popup->items.end() - 2, row(title, 0, -1, in_popup));
  }
  io_popup->change_dpi(dpi);
  popup->change_dpi(dpi);
  io_popup->update();
  popup->update();
  update_shortcut();
}

void player_window_t::update_statusbar() {
  const int layout = mw->get_layout();
  player_view_t::process_t* p = view->process;
  // In other layouts, or while the process is busy, the panes keep their last contents.
  if ((layout != 4 && layout != 5) || (p && p->busy_count != 0)) return;
  RECT client;
  ::GetClientRect(statusbar->hwnd(), &client);
  // The first pane takes what the two fixed ones leave: 800 wide with 40 and 160 taken gives 600.
  statusbar->panes[0].width = client.right - device_width - time_width;
  statusbar->panes[1].width = device_width;
  statusbar->panes[2].width = time_width;
  pl_item_t* entry = view->current_item;
  if (p && entry && entry->is_path_assign) {
    statusbar->panes[0].text = entry->path.path.c_str();
    statusbar->panes[2].text = format_time(p->position) + L"/" + format_time(p->duration);
    const int type = p->audio_dev_type;
    statusbar->panes[1].text = type == 0 ? L"D" : type == 1 ? L"W" : type == 2 ? L"E" : L"";
  } else {
    for (auto& pane : statusbar->panes) pane.text.clear();
  }
  ::InvalidateRect(statusbar->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
