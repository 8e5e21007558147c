// A main window's key and click shortcuts: the bindings of "keys.ini" looked up for every key press,
// click and wheel turn that its message hook sees, a single click held back while its double click may
// follow, and the panes' say over the input they want for themselves. UI thread.
#include <windows.h>
#include <windowsx.h>

#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "core/main_window/command_ids.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/settings/config_params.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"

namespace g_t {

namespace {

namespace cmd = command_id;

// WM_MOUSEWHEEL is numbered between these two ranges and so is left out; callers that want the
// wheel test for it themselves.
bool is_client_button_message(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_XBUTTONDOWN && m <= WM_XBUTTONDBLCLK);
}

bool is_button_message(UINT m) {
  return is_client_button_message(m) || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) ||
         (m >= WM_NCXBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK);
}

bool is_double_click(UINT m) {
  return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || m == WM_XBUTTONDBLCLK;
}

bool is_button_up(UINT m) { return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_XBUTTONUP; }

// The double click of the button that `up` releases; 0 for other messages.
UINT double_click_of(UINT up) {
  switch (up) {
    case WM_LBUTTONUP: return WM_LBUTTONDBLCLK;
    case WM_RBUTTONUP: return WM_RBUTTONDBLCLK;
    case WM_MBUTTONUP: return WM_MBUTTONDBLCLK;
    case WM_XBUTTONUP: return WM_XBUTTONDBLCLK;
  }
  return 0;
}

// The window itself counts as lying in the pane, and a null window lies in none. For a popup
// window GetParent gives the owner, so the walk goes on through it.
bool lies_in(HWND window, HWND pane) {
  for (; window; window = ::GetParent(window))
    if (window == pane) return true;
  return false;
}

// The high bit of the SHORT says that the key is down, which makes the value negative.
bool is_down(int vk) { return ::GetKeyState(vk) < 0; }

// The whole class name has to match, in any case. A longer name is cut to 15 characters and still
// differs from "EDIT".
bool is_edit(HWND window) {
  wchar_t name[16] = {};
  return ::GetClassNameW(window, name, 16) && ::lstrcmpiW(name, L"EDIT") == 0;
}

bool is_arrow(int vk) { return vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN; }

// Commands that still run while their key auto-repeats (page and cursor steps).
bool is_repeatable(int id) {
  return cmd::in_range(id, 2004, 2011) || cmd::in_range(id, 2049, 2052) || id == 1047 || id == 1048 || id == 5012 || id == 5013;
}

// Which owner's range a command lies in: 0 main window, 1 file list, 2 viewer, 3 player, 4 trees,
// 5 playlist; -1 none.
int range_of(int id) {
  // The order of the rows is the number returned, and the switch in execute_command relies on it.
  const int ranges[][2] = {{cmd::main_first, cmd::main_last},     {cmd::filelist_first, cmd::filelist_last}, {cmd::viewer_first, cmd::viewer_last},
                           {cmd::player_first, cmd::player_last}, {cmd::tree_first, cmd::tree_last},         {cmd::playlist_first, cmd::playlist_last}};
  for (int k = 0; k < 6; ++k)
    if (cmd::in_range(id, ranges[k][0], ranges[k][1])) return k;
  return -1;
}

// Modifiers are compared as yes or no, and all three have to agree: Ctrl+Shift+A does not run a
// binding for Ctrl+A. The command is not compared, so several bindings can match one input.
bool matches(const key_t& binding, const key_t& input) {
  return binding.message == input.message && binding.subcode == input.subcode &&
         (binding.shift != 0) == (input.shift != 0) && (binding.ctrl != 0) == (input.ctrl != 0) &&
         (binding.alt != 0) == (input.alt != 0);
}

// A hidden pane keeps its rectangle, so visibility is tested first; otherwise it would claim
// clicks meant for the pane shown in its place.
bool inside_client(HWND window, POINT screen) {
  if (!::IsWindowVisible(window)) return false;
  RECT r;
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return ::PtInRect(&r, screen) != FALSE;
}

// Clears the flag when the call ends, whichever way.
struct clear_at_end_t {
  bool& flag;
  ~clear_at_end_t() { flag = false; }
};

}  // namespace

// Pointer input belongs to the window under the cursor, whichever is active; other input belongs
// to the active window. Both the frame and the fly-out host count as own.
bool main_window_t::is_own_message(UINT message) const {
  HWND frame = handle.get(), host = get_popup_handle();
  if (is_button_message(message) || message == WM_MOUSEWHEEL) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    for (HWND w = ::WindowFromPoint(cursor); w; w = ::GetParent(w))
      if (w == frame || (host && w == host)) return true;
    return false;
  }
  HWND active = ::GetActiveWindow();
  return active && (active == frame || active == host);
}

void main_window_t::cancel_command() {
  ::KillTimer(handle.get(), pending_click_timer);
  has_pending_click = false;
}

// True when the release matches a binding and the same button's double click is bound in the same
// command range. A double click bound for the viewer thus does not delay a file list click.
bool main_window_t::waits_for_double_click(const key_t& input) const {
  const UINT double_click = double_click_of(static_cast<UINT>(input.message));
  if (!double_click) return false;
  const config_params_t* config = config_params_t::inst();
  for (int i = 0; i < config->keys_size; ++i) {
    const key_t& click = config->keys[i];
    if (!matches(click, input)) continue;
    for (int j = 0; j < config->keys_size; ++j) {
      const key_t& other = config->keys[j];
      if (static_cast<UINT>(other.message) != double_click || range_of(other.command) != range_of(click.command))
        continue;
      // The X buttons share one message, and only the subcode tells them apart.
      if (double_click == WM_XBUTTONDBLCLK && other.subcode != input.subcode) continue;
      return true;
    }
  }
  return false;
}

// Leaves the focused list, tree or playlist the keys it moves and opens with: arrows with or
// without modifiers, Enter only when plain. The trees and the playlist keep plain Space too.
bool main_window_t::is_accept_key_shortcut(const key_t& input) const {
  HWND focus = ::GetFocus();
  const int vk = input.subcode;
  const bool plain = !input.shift && !input.ctrl && !input.alt;
  if (layout <= 1 && focus == filelist_window->view->hwnd() && ((vk == VK_RETURN && plain) || is_arrow(vk)))
    return false;
  for (HWND view : {f_tree_window->view->hwnd(), v_tree_window->view->hwnd(), playlist_window->view->hwnd()})
    if (focus == view && (((vk == VK_SPACE || vk == VK_RETURN) && plain) || is_arrow(vk))) return false;
  return true;
}

bool main_window_t::is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                             POINT screen) const {
  if (layout <= 1) {
    // Over the file list pane a click passes only if it falls in the view and the view agrees; the
    // pane's other parts keep theirs.
    if (inside_client(filelist_window->hwnd(), screen) &&
        !(lies_in(window, filelist_window->view->hwnd()) &&
          filelist_window->view->is_accept_click_shortcut(window, message, wparam, lparam)))
      return false;
  } else if (layout <= 3) {
    if (!viewer_window->is_accept_click_shortcut(window, message, wparam, lparam)) return false;
  } else if (inside_client(player_window->hwnd(), screen) && !lies_in(window, player_window->view->hwnd())) {
    return false;
  }
  // The trees and the playlist are asked in every layout, and one refusal is enough to drop the
  // shortcut.
  return f_tree_window->is_accept_click_shortcut(window, message, wparam, lparam) &&
         v_tree_window->is_accept_click_shortcut(window, message, wparam, lparam) &&
         playlist_window->is_accept_click_shortcut(window, message, wparam, lparam);
}

// Turns a message into a key_t, lets the panes refuse it, then sends the command of each matching
// binding to its owner. Returns true only if an owner answered its WM_COMMAND with a nonzero
// result. `from_timer` marks a held click that is being played back.
bool main_window_t::execute_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool from_timer) {
  if (is_double_click(message)) {
    dblclk_hwnd = window;
  } else if (is_button_up(message) && window && window == dblclk_hwnd) {
    dblclk_hwnd = nullptr;  // the release after a double click is no click of its own
    return false;
  }
  const bool click = is_button_message(message) || message == WM_MOUSEWHEEL;
  if (!click && message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
  if (!is_own_message(message)) return false;

  // The walk up stops at the pane itself, so these also hold while the pane sits in the fly-out
  // host.
  const bool in_filelist = lies_in(window, filelist_window->hwnd());
  const bool in_viewer = lies_in(window, viewer_window->view->hwnd());
  const bool in_player = lies_in(window, player_window->view->hwnd());
  const bool in_f_tree = lies_in(window, f_tree_window->hwnd());
  const bool in_v_tree = lies_in(window, v_tree_window->hwnd());
  const bool in_playlist = lies_in(window, playlist_window->hwnd());

  key_t input;
  input.message = static_cast<int32_t>(message);
  input.subcode = 0;
  input.shift = is_down(VK_SHIFT) || is_down(VK_LSHIFT) || is_down(VK_RSHIFT);
  input.ctrl = is_down(VK_CONTROL) || is_down(VK_LCONTROL) || is_down(VK_RCONTROL);
  input.alt = is_down(VK_MENU) || is_down(VK_RMENU) || is_down(VK_LMENU);

  // The double click has come, so the single click held back for it must not run as well.
  if (is_double_click(message)) cancel_command();
  if (message == WM_MOUSEWHEEL) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wparam);
    const int direction = delta > 0 ? 1 : -1;
    // A turn the other way drops the part of a notch gathered so far.
    if (direction != wheel_dir) wheel_accum = 0;
    wheel_dir = direction;
    wheel_accum += delta;
    // Fine wheels send parts of a notch. Three deltas of 50 add up to 50, 100 and 150: the third
    // gives one notch and leaves 30. A delta of 240 still runs its binding once, as only the sign
    // is passed on.
    const int notches = wheel_accum / 120;
    wheel_accum -= notches * 120;
    if (notches == 0) return false;
    input.subcode = notches > 0 ? 1 : -1;
  } else if (message == WM_XBUTTONUP || message == WM_XBUTTONDBLCLK) {
    // The high word says which X button it was; the low word holds key states.
    input.subcode = HIWORD(wparam);
  }

  is_key_repeat = false;
  // The flag is a member, so commands run below can read it; this clears it on every return path.
  clear_at_end_t clear_repeat{is_key_repeat};
  if (message == WM_KEYDOWN) {
    // Bit 30 is set when the key was already down, which means auto-repeat.
    is_key_repeat = (lparam & (1 << 30)) != 0;
    input.subcode = static_cast<int32_t>(wparam);
  } else if (message == WM_SYSKEYDOWN) {
    if (lparam & (1 << 30)) return false;
    input.alt = 1;
    // Alt combinations arrive as WM_SYSKEYDOWN and are looked up as WM_KEYDOWN with alt set, so
    // the bindings need only one key message.
    input.message = WM_KEYDOWN;
    input.subcode = static_cast<int32_t>(wparam);
  }

  const config_params_t* config = config_params_t::inst();
  // Outside the panes, only input bound to a main window command goes on.
  if (!(in_filelist || in_viewer || in_player || in_f_tree || in_v_tree || in_playlist)) {
    bool bound = false;
    for (int i = 0; i < config->keys_size && !bound; ++i)
      bound = range_of(config->keys[i].command) == 0 && matches(config->keys[i], input);
    if (!bound) return false;
  }

  // A key has no click point, so its command carries this off-screen position; a click replaces it
  // with its screen point.
  LPARAM command_lparam = MAKELPARAM(-32000, -32000);
  if (!click) {
    if (!is_accept_key_shortcut(input)) return false;
  } else {
    // The click is kept for one and a half double-click times, 750 ms at a setting of 500, and
    // played back by on_pending_click_timer. `from_timer` keeps it from being held a second time.
    // Returning false leaves the message itself unhandled.
    if (!from_timer && waits_for_double_click(input)) {
      pending_click = {window, message, wparam, lparam};
      has_pending_click = true;
      ::SetTimer(handle.get(), pending_click_timer, ::GetDoubleClickTime() * 150 / 100, nullptr);
      return false;
    }
    // Client clicks carry client coordinates; the wheel and the frame's own buttons carry the screen's.
    POINT screen = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (message == WM_MOUSEWHEEL)
      ::GetCursorPos(&screen);
    else if (is_client_button_message(message))
      ::ClientToScreen(window, &screen);
    if (!is_accept_click_shortcut(window, message, wparam, lparam, screen)) return false;
    command_lparam = MAKELPARAM(screen.x, screen.y);
  }

  HWND frame = handle.get();
  const bool edit = is_edit(window);
  bool handled = false;
  for (int i = 0; i < config->keys_size; ++i) {
    const key_t& binding = config->keys[i];
    if (!matches(binding, input)) continue;
    const int id = binding.command;
    // An auto-repeat stops at the first match that may not repeat, so holding the key runs its
    // command once.
    if (is_key_repeat && !is_repeatable(id)) break;
    if (edit) {
      const bool tool_edit = (id == 1047 || id == 1048) && window == filelist_window->get_tool_edit();
      const bool search_edit =
          (id == 5012 || id == 5013 || id == 5027 || id == 5028) && window == playlist_window->get_search_edit();
      // An edit control keeps its keys for typing, apart from the few commands meant for the tool
      // and search edits.
      if (!tool_edit && !search_edit) continue;
    }
    const WPARAM command = static_cast<WPARAM>(id);
    LRESULT result = 0;
    switch (range_of(id)) {
      // A main window command ends the search; pane commands let later bindings for the same input
      // run as well.
      case 0: return ::SendMessageW(frame, WM_COMMAND, command, 0) != 0;
      case 1:
        // A pane's command runs only if the input came from that pane and, for these three owners,
        // if the layout shows it.
        if (in_filelist && layout <= 1) result = ::SendMessageW(filelist_window->hwnd(), WM_COMMAND, command, command_lparam);
        break;
      case 2:
        if (in_viewer && (layout == 2 || layout == 3))
          result = ::SendMessageW(viewer_window->hwnd(), WM_COMMAND, command, command_lparam);
        break;
      case 3:
        if (in_player && layout >= 4) result = ::SendMessageW(player_window->hwnd(), WM_COMMAND, command, command_lparam);
        break;
      case 4:
        if (in_f_tree) result = ::SendMessageW(f_tree_window->hwnd(), WM_COMMAND, command, command_lparam);
        if (in_v_tree) result = ::SendMessageW(v_tree_window->hwnd(), WM_COMMAND, command, command_lparam);
        break;
      case 5:
        if (in_playlist) result = ::SendMessageW(playlist_window->hwnd(), WM_COMMAND, command, command_lparam);
        break;
    }
    if (result) handled = true;
  }
  return handled;
}

// The timer would repeat, so it is killed first. The click passes through all the checks again,
// since the window may have changed while it waited.
void main_window_t::on_pending_click_timer() {
  ::KillTimer(handle.get(), pending_click_timer);
  if (has_pending_click)
    execute_command(pending_click.window, pending_click.message, pending_click.wparam, pending_click.lparam, true);
  has_pending_click = false;
}

void main_window_t::message_hook(MSG* msg) {
  wid_scope_t scope(id);
  if (window_state != state_in_use) return;
  if (is_own_message(msg->message)) {
    // Only a fresh press of Alt starts over; its auto-repeats must not forget that a shortcut has
    // used it.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_MENU && !(msg->lParam & (1 << 30))) alt_consumed = false;
    if (!popup->is_busy() && execute_command(msg->hwnd, msg->message, msg->wParam, msg->lParam, false)) {
      alt_consumed = true;
      message_hook_mgr_t::inst()->handled = true;
    }
  }
  // The command may have taken the window out of use, so the state is tested again.
  if (window_state != state_in_use) return;
  if (layout == 3 || layout == 5) {
    bare_layout_hook(msg);
  } else if (msg->message == WM_SYSKEYUP && msg->wParam == VK_MENU && !alt_consumed && !is_dragging) {
    // Alt pressed and released alone goes to the menu bar. After Alt+Enter has run a command,
    // alt_consumed is set and the release does nothing here.
    get_menubar()->do_alt(::GetFocus());
  }
}

}  // namespace g_t
