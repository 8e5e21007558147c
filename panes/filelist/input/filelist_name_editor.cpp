// In-place renaming in the file-list view: the two EDIT controls laid over a name, what they start
// with, and renaming through the shell or the playlist when the user confirms. UI thread.
#include <windows.h>
#include <shlwapi.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "core/async/message_hook.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_name.h"
#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {
constexpr UINT_PTR editor_subclass_id = 1;

bool is_blank(wchar_t c) {
  WORD type = 0;
  return ::GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & (C1_SPACE | C1_BLANK));
}

// The shell's name of a folder for editing; empty when it gives none.
std::wstring shell_edit_name(path_t* p) {
  const ITEMIDLIST* child = nullptr;
  com_ptr_t<IShellFolder> parent = filesys_t::inst()->bind_parent_sf_real(p, &child);
  if (!parent || !child) return {};
  auto ask = [&](SHGDNF flags) {
    STRRET ret = {};
    wchar_t buffer[512] = {};
    if (FAILED(parent->GetDisplayNameOf(child, flags, &ret))) return std::wstring();
    if (FAILED(::StrRetToBufW(&ret, child, buffer, 512))) return std::wstring();
    return std::wstring(buffer);
  };
  if (p->get_attributes() & (SFGAO_LINK | SFGAO_STREAM)) {
    std::wstring parsing = ask(SHGDN_INFOLDER | SHGDN_FORPARSING);
    // A parsing name that is a full path or a namespace text is no name to edit.
    const bool usable = !parsing.empty() && parsing.find(L':') >= 6 && parsing[0] != L'\\';
    return usable ? parsing : ask(SHGDN_INFOLDER);
  }
  return ask(SHGDN_FOREDITING);
}

// Gives the shell item `p` the name `text` in its folder; the shell's change notification updates the list.
void shell_rename(HWND owner, path_t* p, const wchar_t* text) {
  const ITEMIDLIST* child = nullptr;
  com_ptr_t<IShellFolder> parent = filesys_t::inst()->bind_parent_sf_real(p, &child);
  if (!parent || !child) return;
  PITEMID_CHILD renamed = nullptr;
  parent->SetNameOf(owner, child, text, SHGDN_INFOLDER | SHGDN_FORPARSING, &renamed);
  if (renamed) ::CoTaskMemFree(renamed);
}
}  // namespace

filelist_view_t::rename_parts_t::~rename_parts_t() {
  if (!view) return;
  if (attached) message_hook_mgr_t::inst()->detach(this);
  for (HWND editor : {view->name_editor, view->name_editor_h_scroll}) {
    if (!editor) continue;
    ::RemoveWindowSubclass(editor, subclass_proc_name_editor, editor_subclass_id);
    ::DestroyWindow(editor);
  }
  view->name_editor = view->name_editor_h_scroll = nullptr;
}

void filelist_view_t::rename_parts_t::message_hook(MSG* msg) {
  if (!view || !view->editing || !is_rename_ending_message(msg->message)) return;
  if (msg->hwnd == view->name_editor || msg->hwnd == view->name_editor_h_scroll) return;
  wid_scope_t scope(view->wid);
  view->end_edit_name();
}

void filelist_view_t::make_name_editors() {
  if (name_editor) return;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  name_editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 10,
                                  10, handle.get(), nullptr, instance, nullptr);
  name_editor_h_scroll = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10,
                                           handle.get(), nullptr, instance, nullptr);
  for (HWND editor : {name_editor, name_editor_h_scroll}) {
    ::SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    ::SetWindowSubclass(editor, subclass_proc_name_editor, editor_subclass_id, reinterpret_cast<DWORD_PTR>(this));
  }
  rename_parts.view = this;
  if (!rename_parts.attached) message_hook_mgr_t::inst()->attach(&rename_parts);
  rename_parts.attached = true;
}

LRESULT CALLBACK filelist_view_t::subclass_proc_name_editor(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                            UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<filelist_view_t*>(data);
  wid_scope_t scope(self->wid);
  return call_for_loop([&] { return self->on_message_name_editor(window, message, wparam, lparam); });
}

LRESULT filelist_view_t::on_message_name_editor(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KILLFOCUS || (message == WM_KEYDOWN && wparam == VK_RETURN)) end_edit_name();
  // Alt or F10 in the editor must not open the frame's system menu.
  if (is_key_menu(message, wparam)) return 0;
  // Enter has committed: the multi-line editor must not add a line for it.
  if (message == WM_CHAR && (wparam == L'\r' || wparam == L'\n') && !editing) return 0;
  return ::DefSubclassProc(window, message, wparam, lparam);
}

std::wstring filelist_view_t::make_edit_name(item_t* item) {
  std::wstring name;
  path_t& p = item->path;
  if (p.is_folder() && !p.is_archive_member()) {
    if (p.is_pl_item) {
      pl_item_t* node = p.pl_item;
      if (node && node->is_path_assign) name = shell_edit_name(&node->path);
    } else {
      name = shell_edit_name(&p);
    }
  }
  if (name.empty()) name = p.disp_name.c_str();
  return name;
}

RECT filelist_view_t::name_editor_rect() {
  const int L = line_height, P = spacing, M = margin, S = thumb_size;
  const int R = std::max(1, get_item_height());
  RECT rc = {};
  if (mode == report_mode) {
    RECT column = {0, 0, list_item_width, 0};
    if (flw && flw->column_window) flw->column_window->get_rect(0, &column);
    const int width = column.right - column.left;
    int left = std::max(0, static_cast<int>(column.left) + L + P);
    if (left + width > list_item_width) left = std::max(0, list_item_width - width);
    const int top = (edit_index - (v_bar() ? v_bar()->pos : 0)) * R;
    return {left, top, left + width, top + R};
  }
  if (mode == list_mode) {
    const int rows = std::max(1, client_height / R), column = edit_index / rows, row = edit_index % rows;
    int left = 0;
    for (int c = h_bar() ? h_bar()->pos : 0; c < column; ++c) left += list_column_width(c);
    left += P + L;
    const int width = list_column_width(column) - P - L;
    return {left, row * R, left + width, row * R + R};
  }
  const int per_row = std::max(1, get_w_count()), row = edit_index / per_row;
  const RECT cell = get_item_rect(edit_index);
  int top = 0;
  for (int r = v_bar() ? v_bar()->pos : 0; r < row && r < static_cast<int>(icon_heights.size()); ++r)
    top += icon_row_height(icon_heights[r], true);
  const int picture = row < static_cast<int>(icon_heights.size()) ? static_cast<int>(icon_heights[row].current) : S;
  rc.left = cell.left + M;
  rc.top = top + picture + 2 * P + M;
  rc.right = rc.left + S + 2 * P;
  rc.bottom = rc.top + 4 * L + 2 * P;
  return rc;
}

void filelist_view_t::begin_edit_name() {
  if (editing || edit_index < 0 || edit_index >= static_cast<int>(items.size())) return;
  make_name_editors();
  editing = 1;
  item_t* item = items[edit_index];
  edit_text = make_edit_name(item);
  HWND editor = mode == icon_mode ? name_editor : name_editor_h_scroll;
  const RECT rc = name_editor_rect();
  ::MoveWindow(editor, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  ::ShowWindow(editor, SW_SHOW);
  set_focus_t::set_focus(editor);
  ::SetWindowTextW(editor, edit_text.c_str());
  // A file's name is preselected without its extension; a folder's (not an archive member) whole.
  const std::wstring shown = item->path.disp_name.c_str();
  int end = static_cast<int>(shown.size());
  const size_t dot = shown.rfind(L'.');
  const bool folder = item->path.is_folder() && !item->path.is_archive_member();
  if (dot != std::wstring::npos && dot > 0 && !folder) end = static_cast<int>(dot);
  ::SendMessageW(editor, EM_SETSEL, 0, end);
}

void filelist_view_t::cancel_edit_name() {
  editing = 0;
  for (HWND editor : {name_editor, name_editor_h_scroll})
    if (editor) ::ShowWindow(editor, SW_HIDE);
}

void filelist_view_t::end_edit_name() {
  if (!editing || edit_index < 0) return;
  editing = 0;
  HWND editor = mode == icon_mode ? name_editor : name_editor_h_scroll;
  ::ShowWindow(editor, SW_HIDE);
  const int length = ::GetWindowTextLengthW(editor);
  if (length <= 0 || edit_index >= static_cast<int>(items.size())) return;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(editor, text.data(), length + 1)));
  text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
             text.end());
  if (text.find(L'\\') != std::wstring::npos) return;
  size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  text = text.substr(first, last - first);
  item_t* item = items[edit_index];
  if (text.empty() || ::StrCmpIW(text.c_str(), edit_text.c_str()) == 0 ||
      ::StrCmpIW(text.c_str(), item->path.disp_name.c_str()) == 0)
    return;
  if (!item->path.is_pl_item) {
    shell_rename(handle.get(), &item->path, text.c_str());
    return;
  }
  pl_item_t* node = nullptr;
  {
    lock_t hold(lock);
    node = item->path.pl_item;
    if (node) node->ref_count.fetch_add(1);
  }
  if (!node) return;
  if (node->is_path_assign) {
    shell_rename(handle.get(), &node->path, text.c_str());
  } else if (!node->is_root && !node->is_temp && is_pl_name_allowed(text)) {
    // Undoable through the playlist's undo.
    filesys_t::inst()->rename_pl_item(node, text.c_str());
  }
  node->release();
}

}  // namespace g_t
