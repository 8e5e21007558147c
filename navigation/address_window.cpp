// The address bar's life: construction and destruction, toolbars, DPI, toolbar states and reset. UI thread.
#include "navigation/address_window.h"

#include <commctrl.h>

#include "core/base/text_utils.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "navigation/address_icons.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Builds the address bar, keeps its toolbars in step with the history and the kind of path, and
// passes window messages to their handlers. The constructor creates the window and editor first,
// since the popups, suggestions and toolbars depend on them, and starts the icon threads near the
// end; the destructor stops those threads before it frees anything. Edits reach `suggest` through
// WM_COMMAND unless `completing` marks them as its own. `reset` empties the bar for reuse under
// `lock`, while `change_dpi` rescales it using the `tool_scale` fixed at construction.
struct button_t {
  const wchar_t* text;
  int command;
  int image;
  int right_command;
};

const button_t left_buttons[] = {{L"戻る", address_window_t::cmd_back, 6, address_window_t::cmd_back_list},
                                 {L"進む", address_window_t::cmd_forward, 7, address_window_t::cmd_forward_list},
                                 {L"上へ", address_window_t::cmd_up, 8, 0}};
const button_t go_button = {L"移動", address_window_t::cmd_go, 44, 0};
const button_t expand_button = {L"実在のパスに展開", address_window_t::cmd_expand, 45, 0};
const button_t ev_folder_button = {L"<Everything>にフォルダ化", address_window_t::cmd_ev_folder, 48, 0};

void add_button(toolbar_t* bar, const button_t& b) {
  toolbar_t::item_t item;
  // The button's text serves as the lookup key for language_t, and the text returned is what the
  // item carries.
  item.text = language_t::inst()->get_text(b.text);
  item.id = b.command;
  item.image = b.image;
  item.r_id = b.right_command;
  bar->items.push_back(item);
}

}  // namespace

path_t& address_window_t::item_t::get_path() {
  // A failure is not remembered: the next call tries again. Until then the caller gets `path` as
  // the attempt left it, and `path_made` tells the two cases apart.
  if (!path_made) path_made = filesys_t::inst()->make_path(path, path_text.c_str());
  return path;
}

address_window_t::address_window_t(pane_host_t* mw, HWND parent, owner_t owner) : mw(mw), owner(std::move(owner)) {
  TRACE_ENTER();
  // Set before `suggest` is created, because its thread reads `wid` as soon as it starts.
  wid = window_index_of(mw);
  create_child(L"address_window_t", parent);
  PROG_AS("editor = CreateWindowEx( EDIT )",
          TRACE(editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 300, 100,
                                           handle.get(), reinterpret_cast<HMENU>(editor_id),
                                           ::GetModuleHandleW(nullptr), nullptr)));
  // The font comes before the measuring below: `text_height` feeds `tool_scale`.
  font.set(18);
  ::SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  text_height = get_font_height(font.get());
  popup = std::make_unique<address_popup_t>(mw, this, false);
  hist_popup = std::make_unique<address_popup_t>(mw, this, false);
  // Needs the bar's window, which it subclasses and posts its results to.
  suggest = std::make_unique<address_suggest_t>(this);
  tooltips = std::make_unique<tooltips_t>(mw, ::GetAncestor(handle.get(), GA_ROOT));
  back_dc.resize(16, 16);
  make_toolbars();
  // The ratio of the bar's height to the toolbar's natural height. With a text height of 18, a
  // margin of 4 and a toolbar 32 high, it is 26 / 32 = 0.8125.
  tool_scale = static_cast<float>(text_height + 2 * margin) / static_cast<float>(tool->calc_size().cy);
  message_hook_mgr_t::inst()->attach(this);
  ::SetWindowSubclass(editor, editor_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  update_ui();
  register_drop_target();
  start_icon_threads();
  register_bar();
  ::ShowWindow(handle.get(), SW_SHOW);
}

address_window_t::~address_window_t() {
  // Taken off the list of live bars first, so that the change fan-out no longer reaches a bar
  // being torn down.
  unregister_bar();
  stop_icon_threads();
  ::RevokeDragDrop(handle.get());
  drop_target.reset();
  drop_source.reset();
  // Waits for the suggestion thread and removes its subclass from the bar's window, so it must run
  // before `destroy`.
  suggest.reset();
  popup.reset();
  hist_popup.reset();
  tooltips.reset();
  history.clear();
  message_hook_mgr_t::inst()->detach(this);
  ::RemoveWindowSubclass(editor, editor_proc, 1);
  if (icon) ::DestroyIcon(icon);
  items.clear();
  release_hover_shadow();
  tool4.reset();
  tool3.reset();
  tool2.reset();
  tool.reset();
  ::DestroyWindow(editor);
  destroy();
}

void address_window_t::make_toolbars() {
  dx11_t* dx = dx11_t::inst();
  for (auto* bar : {&tool, &tool2, &tool3, &tool4}) {
    *bar = std::make_unique<toolbar_t>(mw, handle.get());
    (*bar)->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  }
  for (const button_t& b : left_buttons) add_button(tool.get(), b);
  // The go button is added to all three right toolbars because only one of them is in use at a
  // time.
  add_button(tool2.get(), go_button);
  add_button(tool3.get(), expand_button);
  add_button(tool3.get(), go_button);
  add_button(tool4.get(), ev_folder_button);
  add_button(tool4.get(), go_button);
}

toolbar_t* address_window_t::right_tool() const {
  // Expansion wins if both flags are set.
  return can_expand ? tool3.get() : is_saved_search ? tool4.get() : tool2.get();
}

toolbar_t::item_t* address_window_t::get_tl_item(int command) {
  // Buttons of a right toolbar that is not in use are not found, so callers must allow for null.
  // The pointer refers to the toolbar's own item, and writing to it changes the button.
  for (toolbar_t* bar : {tool.get(), right_tool()}) {
    for (auto& item : bar->items)
      if (item.id == command) return &item;
  }
  return nullptr;
}

void address_window_t::update_ui() {
  // With three entries and index 2, forward gets -1 and back 0; at index 1 both get 0. An empty
  // history with index -1 gives -1 for both.
  if (auto* forward = get_tl_item(cmd_forward)) forward->state = hist_idx + 1 < static_cast<int>(history.size()) ? 0 : -1;
  if (auto* back = get_tl_item(cmd_back)) back->state = hist_idx >= 1 ? 0 : -1;
  // Only a path of exactly two segments qualifies, since the second one's name is compared with
  // the saved queries.
  if (is_saved_search && items.size() == 2) {
    filesys_t* fs = filesys_t::inst();
    // The query list belongs to the file system object, so its lock is held while the list is
    // read.
    lock_t hold(fs->cs);
    bool saved = false;
    for (const auto& query : fs->ev_items) saved = saved || same_path_text(query.c_str(), items[1]->name.c_str());
    // The button is missing if `can_expand` puts the other toolbar in use.
    if (auto* button = get_tl_item(cmd_ev_folder)) button->state = saved ? 1 : 0;
  }
  for (toolbar_t* bar : {tool.get(), tool2.get(), tool3.get(), tool4.get()})
    ::InvalidateRect(bar->hwnd(), nullptr, FALSE);
}

void address_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  margin = scale(4);
  arrow_width = scale(16);
  max_item_width = scale(256);
  popup->change_dpi(new_dpi);
  hist_popup->change_dpi(new_dpi);
  suggest->change_dpi(new_dpi);
  tooltips->change_dpi(new_dpi);
  for (toolbar_t* bar : {tool.get(), tool2.get(), tool3.get(), tool4.get()}) {
    // Toolbars get a scaled DPI so that they keep fitting the bar: at 192 with a scale of 0.8125
    // they receive 156. Their tooltips take the real DPI.
    bar->change_dpi(static_cast<int>(static_cast<float>(new_dpi) * tool_scale));
    bar->tooltips->change_dpi(new_dpi);
  }
  font.set(scale(18));
  ::SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  text_height = get_font_height(font.get());
  // Segment widths are measured text, so this follows the font change.
  update_items_width();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// The edit control reports this as a change, so an empty request also goes to `suggest` unless
// `completing` is set.
void address_window_t::reinit() { ::SetWindowTextW(editor, L""); }

void address_window_t::reset() {
  // Icon threads read `path` and the icon fields under this lock, so they cannot see a
  // half-emptied bar.
  lock_t hold(lock);
  reset_icon_(nullptr);
  path = path_t();
  items.clear();
  hover = pressed = part_t();
  right_pressed = false;
  popup->reset();
  hist_popup->reset();
  // Also clears `completing`, so that later typing counts as requests again.
  suggest->reset_();
  editing = false;
  ::ShowWindow(editor, SW_HIDE);
  for (toolbar_t* bar : {tool.get(), tool2.get(), tool3.get(), tool4.get()}) bar->reset();
  can_expand = is_saved_search = false;
  history.clear();
  // No current entry, to match the emptied history; any other index would point past its end.
  hist_idx = -1;
  nav_forward = nav_back = hist_list_forward = hist_list_back = false;
  drop_hover = -2;
  release_hover_shadow();
  tooltips->hide();
  suggest_sel = -1;
}

void address_window_t::release_hover_shadow() {
  if (hover_shadow) hover_shadow->release();
  // Nulled so that a repeated call does nothing; mouse leave, reset and the destructor all come
  // here.
  hover_shadow = nullptr;
}

LRESULT address_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // The cast to short keeps the sign, as coordinates can be negative while the mouse is captured:
  // 0xFFF6 becomes -10, not 65526. Only the mouse cases use these values.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_SIZE:
      on_size();
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(x, y);
      break;
    case WM_MOUSELEAVE:
      hover.hit = hit_none;
      release_hover_shadow();
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture abandons the press, whatever took the capture away.
      pressed = part_t();
      right_pressed = false;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) != editor) break;
      ::SetTextColor(reinterpret_cast<HDC>(wparam), RGB(255, 255, 255));
      ::SetBkColor(reinterpret_cast<HDC>(wparam), RGB(0, 0, 0));
      // The control paints its background with the returned brush. A stock brush needs no
      // deletion.
      return reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH));
    case WM_COMMAND:
      if (LOWORD(wparam) == editor_id) {
        // Text the suggestions put in is no typing.
        if (HIWORD(wparam) == EN_CHANGE && !suggest->completing) {
          // The notification carries no text, so the whole content is read back, with one extra
          // character for the terminator.
          std::wstring typed(static_cast<size_t>(::GetWindowTextLengthW(editor)) + 1, L'\0');
          typed.resize(static_cast<size_t>(::GetWindowTextW(editor, typed.data(), static_cast<int>(typed.size()))));
          suggest->update(typed.c_str());
        }
        return 0;
      }
      on_command(LOWORD(wparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      on_button_down(x, y, message == WM_RBUTTONDOWN);
      return 0;
    case WM_LBUTTONUP:
      on_left_up(x, y);
      return 0;
    case WM_RBUTTONUP:
      on_right_up(x, y);
      return 0;
  }
  // Cases that break, such as mouse move and leave, still get the default handling; those that
  // return do not.
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
