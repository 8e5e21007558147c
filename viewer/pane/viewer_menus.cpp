// The viewer pane's menus: the menu bar's four menus, the context menu rebuilt for the cursor's page,
// and the two bookmark submenus. UI thread.
#include <initializer_list>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/widgets/menus/command_rows.h"
#include "viewer/pane/viewer_frame_math.h"
#include "viewer/pane/viewer_texts.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

// Builds the pane's menus from constant row tables, with submenus and changing rows added by hand.
// build_menus must run first, because it creates the menu objects that the other functions use
// without a test. update_bookmark refills the two bookmark submenus from the view's list, and
// show_popup rebuilds the context menu each time it opens. A chosen row comes back as a command
// id, so ids made here by adding an index must match the subtraction in on_command and its
// helpers.
constexpr command_row_t separator = separator_row;

// The page menu is split into two tables because the bookmark submenu goes between them.
const command_row_t page_rows[] = {
    {L"次へ", v_next, 50},          {L"前へ", v_prev, 49},          {L"左へ", v_left, 49},
    {L"右へ", v_right, 49},         separator,                      {L"一つ次へ", v_next_one, 3},
    {L"一つ前へ", v_prev_one, 2},   {L"一つ左へ", v_left_one, 3},   {L"一つ右へ", v_right_one, 2},
    separator,                      {L"少し次へ", v_next_div, -1},  {L"少し前へ", v_prev_div, -1},
    {L"少し左へ", v_left_div, -1},  {L"少し右へ", v_right_div, -1}, separator,
    {L"フォルダの先頭へ", v_top, -1}, {L"フォルダの末尾へ", v_bottom, -1}, separator};
// The ampersand is doubled as is usual in Windows menu texts, where a single one marks an access
// key.
const command_row_t page_rows_after_bookmarks[] = {
    {L"ブックマークをクリア", v_clear_bookmark, -1}, separator, {L"画像のドラッグでD&&Dを開始する", v_d_and_d, -1}};
// Kept apart from view_rows so that the zoom submenu can be added between the two.
const command_row_t view_rows_before_zoom[] = {{L"フルスクリーン", v_fullscreen, 16}, separator};
const command_row_t view_rows[] = {{L"ウィンドウに合わせる", v_fit_for_window, 38},
                           {L"大きくウィンドウに合わせる", v_big_fit, -1},
                           separator,
                           {L"ルーペ", v_lupe, 43},
                           separator,
                           {L"見開きモード - 自動", v_auto_page, 15},
                           {L"見開きモード - 単ページ", v_one_page, 0},
                           {L"見開きモード - 見開き", v_two_pages, 14},
                           separator,
                           {L"見開き方向 - 右から左", v_right_to_left, 18},
                           {L"見開き方向 - 左から右", v_left_to_right, 17},
                           separator,
                           {L"見開きを単ページに分割する", v_div_page, -1},
                           {L"表紙を見開きにしない", v_cover_one_page, -1},
                           separator};
const command_row_t filter_rows[] = {{L"シャープネス - 弱", v_sharp_weak, -1}, {L"シャープネス - 強", v_sharp_strong, -1}};
const command_row_t mode_rows[] = {{L"ファイラモード", v_filer_mode, 51},
                           {L"ビューアモード", v_viewer_mode, 27},
                           {L"プレイヤーモード", v_player_mode, 28},
                           separator};
// The fixed head of the context menu; show_popup appends the rows that depend on the bookmarks and
// on the page under the cursor.
const command_row_t popup_rows[] = {{L"フルスクリーン", v_fullscreen, 16},
                            separator,
                            {L"次へ", v_next, 50},
                            {L"前へ", v_prev, 49},
                            separator,
                            {L"一つ次へ", v_next_one, 3},
                            {L"一つ前へ", v_prev_one, 2},
                            separator,
                            {L"少し次へ", v_next_div, -1},
                            {L"少し前へ", v_prev_div, -1},
                            separator,
                            {L"フォルダの先頭へ", v_top, -1},
                            {L"フォルダの末尾へ", v_bottom, -1}};

// Appends one row, with an optional submenu. An empty text with id -1 serves as the divider
// between groups. The callers run the menu's update once its rows are complete.
void add_row(popupmenu_t* menu, const wchar_t* text, int id, int image, popupmenu_t* sub = nullptr) {
  popupmenu_t::item_t item;
  item.text = text;
  item.id = id;
  item.image = image;
  item.sub = sub;
  menu->items.push_back(std::move(item));
}

popupmenu_t* new_menu(HWND owner, pane_host_t* mw) {
  auto* menu = new popupmenu_t(owner, mw);
  dx11_t* device = dx11_t::inst();
  menu->set_image(device->d2d_img16_bmp.get(), device->d2d_img16_g_bmp.get());
  return menu;
}

// The page's name in a bookmark submenu: its display name, else its file name.
std::wstring display_name(const path_t& path) {
  if (path.disp_name.size() != 0) return path.disp_name.c_str();
  const std::wstring text = path.path.c_str();
  const size_t slash = text.find_last_of(L'\\');
  // A text without a backslash is returned whole; "C:\pics\a.png" gives "a.png".
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

}  // namespace

void viewer_window_t::build_menus() {
  const language_t* texts = language_t::inst();
  // Comes first because the menus below are created with the bar's window as their owner, and the
  // submenus with the window of their parent menu.
  menubar = std::make_unique<menubar_t>(mw->get_handle(), mw);
  HWND bar = menubar->hwnd();
  // Call this last for each menu: it updates the menu and then puts it on the bar, so the rows
  // must be in place.
  auto add_title = [&](const wchar_t* title, popupmenu_t* menu) {
    menu->update();
    menubar->items.push_back({texts->get_text(title), menu});
  };

  popupmenu_t* main = new_menu(bar, mw);
  mw->add_main_item(main);
  add_title(L"メイン", main);

  popupmenu_t* page = new_menu(bar, mw);
  add_menu_rows(page, page_rows);
  bookmark_menu = new_menu(page->hwnd(), mw);
  add_row(page, texts->get_text(L"ブックマーク"), 0, -1, bookmark_menu);
  add_menu_rows(page, page_rows_after_bookmarks);
  add_title(L"ページ", page);

  popupmenu_t* view_menu = new_menu(bar, mw);
  add_menu_rows(view_menu, view_rows_before_zoom);
  popupmenu_t* zoom = new_menu(view_menu->hwnd(), mw);
  // Row i gets id v_zoom_25 + i, and choose_zoom subtracts the same base to get the index back.
  // The level table and the ids must therefore keep the same order. The window levels below work
  // alike from v_fit_zoom_25.
  for (int i = 0; i < image_zoom_count; ++i)
    add_row(zoom, zoom_menu_text(texts->get_text(L"画像の"), image_zoom_levels[i]).c_str(), v_zoom_25 + i, -1);
  add_row(zoom, L"", -1, -1);
  for (int i = 0; i < window_zoom_count; ++i)
    add_row(zoom, zoom_menu_text(texts->get_text(L"ウィンドウの"), window_zoom_levels[i]).c_str(),
            v_fit_zoom_25 + i, -1);
  zoom->update();
  // The one title shown as it is, never looked up.
  add_row(view_menu, L"ズーム", 0, 0, zoom);
  add_menu_rows(view_menu, view_rows);
  popupmenu_t* filter = new_menu(view_menu->hwnd(), mw);
  add_menu_rows(filter, filter_rows);
  filter->update();
  add_row(view_menu, texts->get_text(L"フィルタ"), 0, -1, filter);
  add_title(L"表示", view_menu);

  popupmenu_t* mode = new_menu(bar, mw);
  add_menu_rows(mode, mode_rows);
  mw->add_mode_item(mode);
  add_title(L"モード", mode);
  menubar->update();

  statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
  statusbar->panes.resize(2);
  for (statusbar_t::pane_t& part : statusbar->panes) part.width = 100;

  popup.reset(new_menu(nullptr, mw));
  // A second bookmark submenu, separate from the menu bar's; it joins the context menu when
  // show_popup finds rows in it.
  bookmark_popup = new_menu(nullptr, mw);
  add_fixed_popup_items();
  popup->update();
}

// Runs once from build_menus and again at each opening, so the rows that show_popup appended last
// time do not pile up.
void viewer_window_t::add_fixed_popup_items() {
  // The bookmark submenu is kept; every other row (and any submenu but it) goes.
  for (popupmenu_t::item_t& item : popup->items)
    if (item.sub == bookmark_popup) item.sub = nullptr;
  // Must follow the loop above: bookmark_popup has to be detached before its row is destroyed.
  popup->items.clear();
  add_menu_rows(popup.get(), popup_rows);
}

void viewer_window_t::show_popup() {
  const language_t* texts = language_t::inst();
  add_fixed_popup_items();
  if (!bookmark_popup->items.empty()) {
    add_row(popup.get(), L"", -1, -1);
    add_row(popup.get(), texts->get_text(L"ブックマーク"), 0, 52, bookmark_popup);
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The page rectangles are compared in the view's client coordinates, while the menu itself opens
  // at the screen position, so both points are kept.
  POINT in_view = cursor;
  ::ScreenToClient(view->hwnd(), &in_view);
  const int t = view->is_two_pages(0);
  // Stays -1 when is_two_pages answers neither 0 nor 1; no page is then chosen and the real-path
  // row is left out.
  int side = -1;
  if (t == 0) {
    side = 0;
  } else if (t == 1) {
    const bool rtl = tool->is_right_to_left();
    const RECT& current = view->page_rects[0];
    // The inner edge of the current page divides the spread. Left to right with right edge 500, a
    // cursor at 620 gives side 1, the next page. Right to left with left edge 500, the same cursor
    // gives side 0, the current page.
    const int edge = rtl ? current.left : current.right;
    side = in_view.x < edge ? (rtl ? 1 : 0) : (rtl ? 0 : 1);
  }
  const int index = view->page + side;
  // side needs its own test: with -1, index would be page - 1, which can be a valid page.
  if (side >= 0 && index >= 0 && index < static_cast<int>(view->items.size())) {
    const path_t& path = view->items[static_cast<size_t>(index)]->path;
    bool elsewhere = false;
    auto judge = [&] {
      const bool assigned = path.is_pl_item && path.pl_item && path.pl_item->is_path_assign;
      elsewhere = has_real_path_elsewhere(path.kind, assigned, path.attributes, path.path.c_str());
    };
    // For a playlist entry, judge follows pl_item to read its is_path_assign, which is done under
    // the lock; other paths are judged without it.
    if (path.is_pl_item) {
      lock_t l(cs_t::inst());
      judge();
    } else {
      judge();
    }
    if (elsewhere) {
      add_row(popup.get(), L"", -1, -1);
      // The id carries the side, and go_to_real_path turns it back into the page or the one after
      // it.
      add_row(popup.get(), texts->get_text(L"実在のパスに移動"), side == 0 ? v_real_path : v_real_path_2, -1);
    }
  }
  add_row(popup.get(), L"", -1, -1);
  add_row(popup.get(), texts->get_text(L"ルーペ"), v_lupe, 43);
  popup->update();
  popup->update(menubar.get());
  update_shortcut();
  popup->popup(nullptr, cursor.x, cursor.y, ::GetFocus());
}

// Both submenus are refilled together, so a bookmark has the same id in each. The view's lock is
// held while its list is read.
void viewer_window_t::update_bookmark() {
  lock_t l(view->lock);
  for (popupmenu_t* menu : {bookmark_menu, bookmark_popup}) menu->items.clear();
  // Counts bookmarks, not pages: marks on pages 4 and 9 get v_bookmark_first and v_bookmark_first
  // + 1, the numbers go_to_bookmark counts down.
  int k = 0;
  for (viewer_view_t::item_t* item : view->items) {
    if (!viewer_view_t::is_bookmark(item)) continue;
    const std::wstring name = display_name(item->path);
    for (popupmenu_t* menu : {bookmark_menu, bookmark_popup}) add_row(menu, name.c_str(), v_bookmark_first + k, -1);
    ++k;
  }
  bookmark_menu->update();
  bookmark_popup->update();
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
