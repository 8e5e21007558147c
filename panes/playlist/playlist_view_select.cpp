// The playlist view's selection (one contiguous run of rows, widened to whole subtrees), the rubber band
// and renaming a node in place. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <utility>

#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_name.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"
#include "ui/widgets/controls/scrollbar.h"
#include "core/async/message_loop.h"

namespace g_t {

void playlist_view_t::unselect_all() { sel_start = sel_count = -1; }

void playlist_view_t::select_items(int a, int b) {
  sel_start = std::min(a, b);
  sel_count = std::max(a, b) - sel_start + 1;
  if (sel_start < 0 || sel_start >= rows_size()) {
    unselect_all();
    return;
  }
  sel_count = std::min(sel_count, rows_size() - sel_start);
  if (rows[static_cast<size_t>(sel_start + sel_count - 1)]->is_placeholder) --sel_count;
  if (sel_count < 1) unselect_all();
}

void playlist_view_t::update_select() {
  if (sel_start < 0 || sel_count < 1 || rows.empty()) {
    unselect_all();
    return;
  }
  auto at = [this](int i) { return rows[static_cast<size_t>(i)]; };
  int start = std::min(rows_size() - 1, sel_start);
  int end = start + std::min(rows_size() - start, sel_count);  // one past the last
  int d = -1;
  for (int i = start; i < end; ++i)
    if (!at(i)->is_placeholder && (d < 0 || at(i)->view[wid].depth < d)) d = at(i)->view[wid].depth;
  if (d < 0) {
    unselect_all();
    return;
  }
  while (start < end && at(start)->is_placeholder) ++start;
  while (end > start && at(end - 1)->is_placeholder) --end;
  if (start >= end) {
    unselect_all();
    return;
  }
  while (start > 0 && at(start)->view[wid].depth != d) --start;
  const pl_item_t* last = nullptr;
  for (int i = start; i < end; ++i)
    if (at(i)->view[wid].depth == d) last = at(i);
  // The subtree of the last shallowest node comes along whole, its placeholder included.
  while (last && end < rows_size() && at(end)->parent == last) ++end;
  sel_start = start;
  sel_count = end - start;
}

void playlist_view_t::select_item(int row) {
  focus_row = row;
  sel_start = row;
  sel_count = 1;
  const int p = v_pos();
  if (row < first_normal_slot + p)
    plw->v_scrollbar->set_pos(row - first_normal_slot);
  else if (focus_row > last_normal_slot + p)
    plw->v_scrollbar->set_pos(focus_row - last_normal_slot);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::selecting_by_mouse(int scrolled) {
  const int h = get_item_height(), p = v_pos();
  press_point.y -= scrolled * h;
  POINT c;
  ::GetCursorPos(&c);
  ::ScreenToClient(handle.get(), &c);
  const int top = std::min<int>(press_point.y, c.y), bottom = std::max<int>(press_point.y, c.y);
  int first = (p * h + top) / h, last = (p * h + bottom) / h;
  if (c.y > press_point.y)
    last = std::min(last, p + last_normal_slot);
  else
    first = std::max(first, p + first_normal_slot);
  sel_start = first;
  sel_count = last - first + 1;
  if (sel_count < 1 || first < 0 || first >= rows_size()) {
    unselect_all();
    return;
  }
  sel_count = std::min(sel_count, rows_size() - first);
  if (rows[static_cast<size_t>(first + sel_count - 1)]->is_placeholder) --sel_count;
  update_select();
}

std::vector<pl_item_t*> playlist_view_t::hold_top_level_selection() const {
  std::vector<pl_item_t*> out;
  if (sel_start < 0 || sel_count < 1 || sel_start + sel_count > rows_size()) return out;
  int last_depth = -1;
  for (int i = sel_start; i < sel_start + sel_count; ++i) {
    pl_item_t* node = rows[static_cast<size_t>(i)];
    if (node->is_placeholder) continue;
    if (last_depth >= 0 && node->view[wid].depth > last_depth) continue;
    last_depth = node->view[wid].depth;
    node->ref_count.fetch_add(1);
    out.push_back(node);
  }
  return out;
}

bool playlist_view_t::clean_new_name(const std::wstring& typed, const std::wstring& saved, std::wstring* out) {
  std::wstring text;
  for (wchar_t c : typed)
    if (c != L'\r' && c != L'\n') text.push_back(c);
  if (!is_pl_name_allowed(text)) return false;
  auto blank = [](wchar_t c) {
    WORD type = 0;
    ::GetStringTypeW(CT_CTYPE1, &c, 1, &type);
    return (type & (C1_SPACE | C1_CNTRL)) != 0;
  };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  text = text.substr(b, e - b);
  if (text.empty() || ::lstrcmpiW(text.c_str(), saved.c_str()) == 0) return false;
  *out = text;
  return true;
}

void playlist_view_t::begin_edit_name() {
  if (is_editing || !rename_target) return;
  is_editing = 1;
  saved_name = rename_target->name.c_str();
  const int s = rename_target->view[wid].disp_row;
  if (s < 0 || s >= disp_size() || disp_rows[static_cast<size_t>(s)] != rename_target) return;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int h = get_item_height();
  const int x = (rename_target->view[wid].depth - h_pos()) * indent + icon_size + mark_width;
  const int width = rc.right - x;
  if (width <= 0) return;
  ::MoveWindow(name_editor.get(), x, s * h, width, h, TRUE);
  ::ShowWindow(name_editor.get(), SW_SHOW);
  set_focus_t::set_focus(name_editor.get());
  ::SetWindowTextW(name_editor.get(), saved_name.c_str());
  const wchar_t* ext = ::PathFindExtensionW(saved_name.c_str());
  const int end = *ext ? static_cast<int>(ext - saved_name.c_str()) : static_cast<int>(saved_name.size());
  ::SendMessageW(name_editor.get(), EM_SETSEL, 0, end);
}

void playlist_view_t::end_edit_name() {
  if (!is_editing) return;
  is_editing = 0;
  ::ShowWindow(name_editor.get(), SW_HIDE);
  const int length = ::GetWindowTextLengthW(name_editor.get());
  std::wstring typed(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(name_editor.get(), typed.data(), length + 1);
  typed.resize(static_cast<size_t>(length));
  std::wstring name;
  pl_item_t* node = std::exchange(rename_target, nullptr);
  if (!node) return;
  bool accepted = clean_new_name(typed, saved_name, &name);
  {
    lock_t l(lock);
    accepted = accepted && ::lstrcmpiW(node->name.c_str(), saved_name.c_str()) == 0 && !node->is_path_assign &&
               !is_own_node(node);
  }
  if (accepted) filesys_t::inst()->rename_pl_item(node, name.c_str());
  node->release();
}

LRESULT CALLBACK playlist_view_t::editor_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  (void)window;
  return call_for_loop([&] { return reinterpret_cast<playlist_view_t*>(self)->on_message_name_editor(message, wparam, lparam); });
}

LRESULT playlist_view_t::on_message_name_editor(UINT message, WPARAM wparam, LPARAM lparam) {
  wid_scope_t scope(wid);
  switch (message) {
    case WM_KILLFOCUS:
      end_edit_name();
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        end_edit_name();
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
  }
  return ::DefSubclassProc(name_editor.get(), message, wparam, lparam);
}

}  // namespace g_t
