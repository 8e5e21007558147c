// The address pop-up list: its rows, opening, placement, closing, scrolling and choosing. UI thread.
#include "navigation/address_popup.h"

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/base/ol_windows.h"
#include "core/base/text_utils.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "navigation/popup_icons.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

address_popup_t::item_t* address_popup_t::item_t::make(const path_t* source) {
  auto* row = reinterpret_cast<item_t*>(filesys_t::gc_result_t::make(sizeof(item_t)));
  if (source) row->path = *source;
  return row;
}

void address_popup_t::item_t::release() {
  if (ref_count.fetch_sub(1) - 1 >= 0) return;
  if (icon) ::DestroyIcon(icon);
  filesys_t::gc_result_t::free(reinterpret_cast<filesys_t::gc_result_t*>(this));
}

address_popup_t::address_popup_t(main_window_base_t* mw, notify_t* notify, bool keep_focus)
    : mw(mw), owner(mw->get_handle()), keep_focus(keep_focus), notify(notify) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  register_class(L"address_popup_t", {});
  const int start = keep_focus ? parked : 0;
  TRACE_AS(handle.reset(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"address_popup_t", L"", WS_POPUP,
                                          start, start, 300, 100, owner, nullptr, ::GetModuleHandleW(nullptr),
                                          nullptr)),
           "CreateWindowEx( address_popup_t )");
  ol_windows_t::inst()->attach(handle.get());
  scrollbar = std::make_unique<scrollbar_t>(mw, handle.get(), false);
  tooltips = std::make_unique<tooltips_t>(mw, owner);
  back_dc.resize(16, 16);
  rt = dx11_t::inst()->d2d_render_target.get();
  desktop_item = item_t::make();
  filesys_t::inst()->make_path(desktop_item->path, L"");
  message_hook_mgr_t::inst()->attach(this);
  subclass();
  // Its icon threads start when it first opens: a main window has six lists, most of which never open.
  // A list that keeps the focus is never shown on opening: it waits visible, off screen, from the end of
  // its main window's construction, and opening only moves it under its anchor.
  if (keep_focus) mw->add_shown_popup(handle.get());
}

address_popup_t::~address_popup_t() {
  stop_icon_threads();
  message_hook_mgr_t::inst()->detach(this);
  ol_windows_t::inst()->detach(handle.get());
  {
    lock_t hold(lock);
    release_rows();
  }
  desktop_item->release();
  scrollbar.reset();
  tooltips.reset();
  release_shadow();
  destroy();
}

void address_popup_t::release_rows() {
  for (item_t* row : rows)
    if (row) row->release();
  rows.clear();
  pending.clear();
  pending_owner.reset();
}

void address_popup_t::make_rows_near(int top) {
  const int n = static_cast<int>(rows.size());
  for (int i = std::max(top - max_rows, 0); i < std::min(top + 2 * max_rows, n); ++i)
    if (!rows[static_cast<size_t>(i)]) rows[static_cast<size_t>(i)] = item_t::make(pending[static_cast<size_t>(i)]);
}

address_popup_t::item_t* address_popup_t::row_at(int index) {
  lock_t hold(lock);
  item_t*& row = rows[static_cast<size_t>(index)];
  if (!row) row = item_t::make(pending[static_cast<size_t>(index)]);
  return row;
}

void address_popup_t::release_shadow() {
  if (shadow) shadow->release();
  shadow = nullptr;
}

void address_popup_t::reset() {
  lock_t hold(lock);
  scrollbar->reset();
  release_rows();
  tooltips->hide();
  hover = pressed = -1;
  for (auto& cursor : load_cursors) cursor = {};
  focus_before = nullptr;
  skip_move = false;
  last_mouse = {};
  wheel_rest = wheel_direction = 0;
  pan_start = pan_last = {};
  release_shadow();
}

void address_popup_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  margin = scale(2);
  width = scale(300);
  font.set(scale(18));
  text_height = get_font_height(font.get());
  scrollbar->change_dpi(new_dpi);
  tooltips->change_dpi(new_dpi);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

SIZE address_popup_t::calc_size() const { return {width, row_height() * visible_rows()}; }

bool address_popup_t::is_open() const {
  // Parked lists stay visible; a list that never opened is still hidden where it was made.
  RECT rc;
  ::GetWindowRect(handle.get(), &rc);
  return rc.left != parked && ::IsWindowVisible(handle.get());
}

void address_popup_t::popup_async(RECT anchor, path_t folder, const wchar_t* select) {
  const std::wstring wanted = select ? select : L"";
  const bool has_select = select != nullptr;
  std::vector<filesys_t::gc_result_t*> found;
  try {
    a_wait([&] { filesys_t::inst()->get_children(&folder, &found, sizeof(item_t), true); });
    barrier();
  } catch (...) {
    filesys_t::gc_result_t::free_all(found);
    throw;
  }
  lock_t hold(lock);
  focus_before = ::GetFocus();
  release_rows();
  if (!folder.idl.get() && !folder.is_pl_item && folder.kind == 0) {
    desktop_item->add_ref();
    rows.push_back(desktop_item);
  }
  for (auto* record : found) rows.push_back(reinterpret_cast<item_t*>(record));
  found.clear();
  if (rows.empty()) return;
  ::ShowWindow(handle.get(), SW_HIDE);
  open_rows(anchor, has_select ? wanted.c_str() : nullptr);
  show_and_focus();
}

void address_popup_t::popup(const RECT* anchor, path_t* const* paths, int count, bool add_desktop,
                            std::shared_ptr<const void> keep) {
  skip_move = true;
  lock_t hold(lock);
  focus_before = ::GetFocus();
  release_rows();
  if (keep) {
    // Thousands of matches are copied as they are scrolled to, not all before the list opens.
    pending.assign(paths, paths + count);
    pending_owner = std::move(keep);
    rows.assign(static_cast<size_t>(count), nullptr);
  } else {
    for (int i = 0; i < count; ++i) rows.push_back(item_t::make(paths[i]));
  }
  if (add_desktop) {
    desktop_item->add_ref();
    rows.push_back(desktop_item);
    ::ShowWindow(handle.get(), SW_HIDE);
  }
  if (rows.empty()) return;
  open_rows(*anchor, nullptr);
  hold.reset();
  if (!keep_focus) show_and_focus();
  else release_shadow(), shadow = shadow_window_t::attach(mw, owner, handle.get(), dpi, 255);
}

void address_popup_t::open_rows(const RECT& anchor, const wchar_t* select) {
  mw->set_popup_locked(true);
  place(anchor);
  const int n = static_cast<int>(rows.size());
  scrollbar->set_pos(0);
  scrollbar->set_size(n <= max_rows ? 1 : n - (max_rows - 1));
  scrollbar->show(n > max_rows);
  for (auto& cursor : load_cursors) cursor = {};
  hover = -1;
  make_rows_near(0);
  wake_icon_threads(true);
  for (int i = 0; select && i < n; ++i) {
    const path_t* path = rows[i] ? &rows[i]->path : pending[static_cast<size_t>(i)];
    if (!same_path_text(path->path.c_str(), select)) continue;
    // Scrolling clears the hover, so the row is hovered after it.
    scrollbar->set_pos(std::clamp(i - visible_rows() / 2, 0, scrollbar->size - 1));
    hover = i;
    break;
  }
  make_rows_near(scroll_pos());
}

void address_popup_t::place(const RECT& anchor) {
  MONITORINFO info = {sizeof(info)};
  ::GetMonitorInfoW(::MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &info);
  const SIZE size = calc_size();
  const RECT& work = info.rcWork;
  const int x = anchor.left + size.cx > work.right ? anchor.right - size.cx : anchor.left;
  const int y = anchor.bottom + size.cy > work.bottom ? anchor.top - size.cy : anchor.bottom;
  ::MoveWindow(handle.get(), x, y, size.cx, size.cy, TRUE);
}

void address_popup_t::show_and_focus() {
  ::ShowWindow(handle.get(), SW_SHOW);
  set_focus_t::set_focus(handle.get());
  shadow_window_t* previous = shadow;
  shadow = shadow_window_t::attach(mw, owner, handle.get(), dpi, 255);
  if (previous) previous->release();
}

void address_popup_t::close() {
  release_shadow();
  if (!is_open()) return;
  abort_icon_threads();
  mw->set_popup_locked(false);
  {
    lock_t hold(lock);
    release_rows();
  }
  hover = pressed = -1;
  tooltips->hide();
  ::MoveWindow(handle.get(), parked, parked, 1, 1, FALSE);
  if (focus_before) set_focus_t::set_focus(focus_before);
  focus_before = nullptr;
}

void address_popup_t::message_hook(MSG* msg) {
  if (msg->hwnd == handle.get() || msg->hwnd == scrollbar->hwnd()) return;
  if (!is_mouse_message(msg->message) || keep_focus || !::IsWindowVisible(handle.get())) return;
  close();
}

int address_popup_t::hit_test(int x, int y) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return -1;
  return y / row_height() + scroll_pos();
}

void address_popup_t::show_item(int index) {
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  if (scrollbar->visible) {
    const int p = scroll_pos();
    if (index < p + 2) scrollbar->set_pos(index - 2);
    else if (index >= p + max_rows - 2) scrollbar->set_pos(index - (max_rows - 3));
  }
  hover = index;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void address_popup_t::enter(int index) {
  if (index >= 0 && index < static_cast<int>(rows.size())) notify->on_click(this, &row_at(index)->path, index);
  close();
}

}  // namespace g_t
