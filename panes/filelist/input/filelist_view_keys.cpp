// The file-list view's keys: moving the focus by mode, opening, the edit shortcuts and type-to-select.
// UI thread.
#include <windows.h>
#include <shlwapi.h>
#include <imm.h>
#include <mmsystem.h>

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

namespace {
// Whether an input method holds an unfinished composition in the window's context.
bool is_composing(HWND window) {
  HIMC context = ::ImmGetContext(window);
  if (!context) return false;
  // A null buffer only asks for the length of the composition; errors come back negative and so
  // count as none.
  const bool composing =
      ::ImmGetOpenStatus(context) && ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0) > 0;
  ::ImmReleaseContext(window, context);
  return composing;
}
// Ignores case. An empty text matches every name.
bool begins_with(const path_wstring_t& name, const std::wstring& text) {
  return name.size() >= text.size() && ::StrCmpNIW(name.c_str(), text.c_str(), static_cast<int>(text.size())) == 0;
}
}  // namespace

// The pointers lead into the items themselves, so they hold only while those items exist.
std::vector<path_t*> filelist_view_t::selected_paths() {
  std::vector<path_t*> paths;
  for (item_t* it : items)
    if (it->selected) paths.push_back(&it->path);
  return paths;
}

void filelist_view_t::on_wm_keydown(UINT, WPARAM key, LPARAM flags) {
  // Bit 30 is set when the key was already down, so Enter and Ctrl+Space act once however long
  // they are held. The low word is the repeat count of this message.
  const bool fresh = (flags & (1 << 30)) == 0;
  const bool single = LOWORD(flags) == 1;
  const bool ctrl = is_ctrl_down(), shift = is_shift_down();
  const int n = static_cast<int>(items.size());
  // At least one row, so that a tiny or unmeasured view neither divides by zero nor pages by
  // nothing.
  const int rows = std::max(1, client_height / std::max(1, get_item_height()));
  const int per_row = std::max(1, get_w_count());
  auto select = [&](int i) {
    // Refuses an index outside the list instead of clamping it, which lets the page keys fall back
    // to the first or last item.
    if (i < 0 || i >= n) return false;
    select_item(i, false, shift, ctrl);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    return true;
  };
  auto step_to = [&](int icon_step, int list_step, int report_step, bool upward) {
    const int step = mode == icon_mode ? icon_step : mode == list_mode ? list_step : report_step;
    // A step of 0 means the key does nothing in this mode, and reverse_scan stays as it was.
    if (step == 0) return;
    select(focus_index + step);
    reverse_scan = upward;
  };
  switch (key) {
    case VK_RETURN:
      // Enter may be confirming text in an input method, and then must not open the item.
      if (!fresh || is_composing(handle.get()) || focus_index < 0 || focus_index >= n) break;
      {
        // Taken now, because the focus may have moved by the time the task runs.
        const int index = focus_index;
        a_sync(1, false) << [this, index] { open_item_async(index); };
      }
      break;
    case VK_SPACE:
      if (!fresh || !ctrl || focus_index < 0 || focus_index >= n) break;
      items[focus_index]->selected ^= 1;
      if (items[focus_index]->selected) {
        // Selecting widens the span: 3 to 5 with focus 9 becomes 3 to 9. Deselecting leaves it,
        // since a span that is too wide does no harm.
        select_first = select_first < 0 ? focus_index : std::min(select_first, focus_index);
        select_last = std::max(select_last, focus_index);
      }
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case VK_PRIOR:
      if (!select(focus_index - (mode == icon_mode ? rows * per_row : rows)) && n > 0) select(0);
      reverse_scan = 1;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case VK_NEXT:
      // With 100 items, focus 95 and 25 rows, 120 is refused and the last item, 99, is taken.
      if (!select(focus_index + (mode == icon_mode ? rows * per_row : rows))) select(n - 1);
      reverse_scan = 0;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case VK_HOME:
      select(0);
      reverse_scan = 0;
      break;
    case VK_END:
      select(n - 1);
      reverse_scan = 1;
      break;
    case VK_LEFT:
      // In list mode one step sideways is a whole column, hence the row count.
      step_to(-1, -rows, 0, true);
      break;
    case VK_RIGHT:
      step_to(1, rows, 0, false);
      break;
    case VK_UP:
      step_to(-per_row, -1, -1, true);
      break;
    case VK_DOWN:
      step_to(per_row, 1, 1, false);
      break;
    case VK_DELETE:
      if (single) {
        std::vector<path_t*> paths = selected_paths();
        if (!paths.empty()) delete_files(paths.data(), static_cast<int>(paths.size()));
      }
      break;
    case VK_F5: {
      // The task gets its own copy, so it does not depend on the member staying unchanged.
      path_t shown = path;
      a_sync(1, false) << [this, shown] { set_path_async(shown, false); };
      break;
    }
    default:
      if (ctrl && single) on_ctrl_key(key);
      break;
  }
}

void filelist_view_t::on_ctrl_key(WPARAM key) {
  switch (key) {
    case 'A':
      for (item_t* it : items) it->selected = 1;
      select_first = 0;
      // An empty list gives -1, which unselect_all takes as no span.
      select_last = static_cast<int>(items.size()) - 1;
      start_load_info_select();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case 'C':
    case 'X': {
      std::vector<path_t*> paths = selected_paths();
      if (!paths.empty()) copy_to_clipboard(paths.data(), static_cast<int>(paths.size()), key == 'X');
      break;
    }
    case 'V':
      paste_from_clipboard(&path);
      break;
    case 'Y':
      redo();
      break;
    case 'Z':
      undo();
      break;
  }
}

void filelist_view_t::on_wm_char(WPARAM wparam) {
  // Ctrl shortcuts also arrive as characters and must not enter the search text.
  if (::GetKeyState(VK_LBUTTON) < 0 || is_ctrl_down()) return;
  const uint32_t now = ::timeGetTime();
  // A pause of more than a second starts a new search text.
  if (now - type_ahead_time > 1000) type_ahead.clear();
  type_ahead_time = now;
  const wchar_t previous = type_ahead.empty() ? 0xFFFF : type_ahead.back();
  const wchar_t typed = static_cast<wchar_t>(LOWORD(wparam));
  type_ahead.push_back(typed);
  const int n = static_cast<int>(items.size());
  // While the longer text still fits the focused name, the focus stays: after "r" found "readme",
  // typing "e" does not move on. A single letter always searches onward.
  if (focus_index >= 0 && focus_index < n && type_ahead.size() > 1 &&
      begins_with(items[focus_index]->path.disp_name, type_ahead))
    return;
  // Typing one letter again steps through the items that begin with it.
  if (!find_type_ahead(type_ahead) && typed == previous) find_type_ahead(std::wstring(1, typed));
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

bool filelist_view_t::find_type_ahead(const std::wstring& text) {
  const int n = static_cast<int>(items.size());
  for (int i = 0; i < n; ++i) {
    // Starts after the focus, wraps, and tries the focused item last: with 5 items and focus 3 the
    // order is 4, 0, 1, 2, 3.
    const int k = (focus_index + 1 + i) % n;
    if (k < 0 || !begins_with(items[k]->path.disp_name, text)) continue;
    // A plain selection even with Shift down, since Shift may only be there to type a capital.
    select_item(k, false, false, false);
    return true;
  }
  return false;
}

}  // namespace g_t
