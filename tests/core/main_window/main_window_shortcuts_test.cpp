// A main window's key and click shortcuts through its message hook, in a test program on its own loop:
// the wheel's steps, a click held back for its double click, auto-repeat, edit boxes and views that keep
// their keys, the Alt key's menu selection, and input that no binding takes; and, with real input,
// the full-screen key after a full-screen button.
#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/async/message_hook.h"
#include "core/async/set_focus.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "panes/playlist/playlist_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "player/pane/player_tool_window.h"
#include "player/pane/player_window.h"
#include "tests/core/main_window/command_recorder.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/support/sandbox.h"
#include "viewer/pane/viewer_tool_window.h"
#include "viewer/pane/viewer_window.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/menus/toolbar.h"

namespace {

using g_t::key_t;
using g_t::main_window_t;
using g_t::test::command_recorder_t;

key_t binding(int command, UINT message, int subcode, bool shift = false, bool ctrl = false, bool alt = false) {
  key_t k;
  k.command = command;
  k.message = static_cast<int32_t>(message);
  k.subcode = subcode;
  k.shift = shift;
  k.ctrl = ctrl;
  k.alt = alt;
  return k;
}

class main_window_shortcuts : public g_t::test::main_window_test_t {
 protected:
  void SetUp() override {
    if (!w) w = new_window();
    w->change_layout(0);
    g_t::config_params_t* config = g_t::config_params_t::inst();
    saved_size_ = config->keys_size;
    saved_.assign(config->keys, config->keys + config->keys_size);
    config->keys_size = 0;
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
    ::SetForegroundWindow(w->get_handle());
    ::SetActiveWindow(w->get_handle());
    ASSERT_TRUE(run_until([] { return ::GetActiveWindow() == w->get_handle(); }));
  }
  void TearDown() override {
    g_t::config_params_t* config = g_t::config_params_t::inst();
    std::copy(saved_.begin(), saved_.end(), config->keys);
    config->keys_size = saved_size_;
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
  }
  static void bind(std::initializer_list<key_t> rows) {
    g_t::config_params_t* config = g_t::config_params_t::inst();
    config->keys_size = 0;
    for (const key_t& k : rows) config->keys[config->keys_size++] = k;
  }
  // Hands a message to the hooks as the loop does; true when a hook took it.
  static bool hook(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    g_t::message_hook_mgr_t* hooks = g_t::message_hook_mgr_t::inst();
    hooks->handled = false;
    hooks->dispatch(&msg);
    const bool taken = hooks->handled;
    hooks->handled = false;
    return taken;
  }
  // The pointer rests over the centre of `window`; returns that point in `window`'s client coordinates.
  static LPARAM point_at(HWND window) {
    RECT r;
    ::GetClientRect(window, &r);
    POINT p = {r.right / 2, r.bottom / 2}, screen = p;
    ::ClientToScreen(window, &screen);
    ::SetCursorPos(screen.x, screen.y);
    return MAKELPARAM(p.x, p.y);
  }
  static bool key(HWND window, UINT vk, bool repeat = false, UINT message = WM_KEYDOWN) {
    return hook(window, message, vk, repeat ? (1 << 30) | 1 : 1);
  }

  static inline main_window_t* w = nullptr;
  int saved_size_ = 0;
  std::vector<key_t> saved_;
};

TEST_F(main_window_shortcuts, thirty_unit_wheel_steps_run_the_command_every_fourth_step_and_turning_back_drops_the_rest) {
  bind({binding(601, WM_MOUSEWHEEL, 1), binding(602, WM_MOUSEWHEEL, -1)});
  command_recorder_t frame(w->get_handle(), {601, 602});
  HWND view = w->filelist_window->view->hwnd();
  point_at(view);
  struct step_t {
    int delta;
    int ups, downs;  // commands run so far
  };
  const step_t steps[] = {{30, 0, 0},  {30, 0, 0},  {30, 0, 0},  {30, 1, 0},  {30, 1, 0},  {30, 1, 0},
                          {30, 1, 0},  {30, 2, 0},  {30, 2, 0},  {30, 2, 0},  {-30, 2, 0}, {30, 2, 0},
                          {30, 2, 0},  {30, 2, 0},  {30, 3, 0},  {-30, 3, 0}, {-30, 3, 0}, {-30, 3, 0},
                          {-30, 3, 1}, {120, 4, 1}, {240, 5, 1}};
  int i = 0, before = 0;
  for (const step_t& s : steps) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    const bool taken = hook(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(s.delta))),
                            MAKELPARAM(cursor.x, cursor.y));
    EXPECT_EQ(frame.count(601), s.ups) << "step " << i;
    EXPECT_EQ(frame.count(602), s.downs) << "step " << i;
    // A step that ran its command is taken from the normal dispatch; the others go on.
    EXPECT_EQ(taken, s.ups + s.downs != before) << "step " << i;
    before = s.ups + s.downs;
    ++i;
  }
}

TEST_F(main_window_shortcuts, a_click_whose_double_click_is_bound_waits_and_a_double_click_runs_only_its_own_command) {
  // A new layout of the list drops a waiting click (what lay under the pointer has moved). The window's
  // first folder is still laid out anew while its names come in (in a fresh session about a second after
  // it shows), so the clicks go to an empty folder, which no loader changes.
  static g_t::test::sandbox_t* box = new g_t::test::sandbox_t("mwclick");
  g_t::path_t empty = make(box->plain_dir());
  ASSERT_EQ(run_op(w, [&] { w->open_filer_path_async(&empty); }), "done");
  // The middle button: on the file list's items the left and right buttons are the view's own.
  bind({binding(611, WM_MBUTTONUP, 0), binding(612, WM_MBUTTONDBLCLK, 0)});
  command_recorder_t frame(w->get_handle(), {611, 612});
  HWND view = w->filelist_window->view->hwnd();
  const LPARAM at = point_at(view);
  const DWORD wait = ::GetDoubleClickTime() * 150 / 100;

  const DWORD released = ::GetTickCount();
  EXPECT_FALSE(hook(view, WM_MBUTTONUP, 0, at));
  EXPECT_TRUE(w->has_pending_click);
  EXPECT_EQ(frame.count(611), 0);
  ASSERT_TRUE(run_until([&] { return frame.count(611) == 1; }, 5 * wait));
  EXPECT_GE(::GetTickCount() - released + 20, wait);
  EXPECT_FALSE(w->has_pending_click);
  EXPECT_EQ(frame.last_lparam(), 0);  // a main-window command carries no position

  // Down, up, double click, up: only the double click's command, and its release runs nothing.
  frame.clear();
  EXPECT_FALSE(hook(view, WM_MBUTTONDOWN, 0, at));
  EXPECT_FALSE(hook(view, WM_MBUTTONUP, 0, at));
  EXPECT_TRUE(hook(view, WM_MBUTTONDBLCLK, 0, at));
  EXPECT_FALSE(hook(view, WM_MBUTTONUP, 0, at));
  ::Sleep(wait + 100);
  run_until([] { return false; }, 200);
  EXPECT_EQ(frame.count(612), 1);
  EXPECT_EQ(frame.count(611), 0);

  // A view that handles the click itself drops the waiting click.
  EXPECT_FALSE(hook(view, WM_MBUTTONUP, 0, at));
  w->cancel_command();
  ::Sleep(wait + 100);
  run_until([] { return false; }, 200);
  EXPECT_EQ(frame.count(611), 0);
}

TEST_F(main_window_shortcuts, a_pane_command_of_a_click_carries_the_click_on_the_screen_and_reaches_only_its_pane) {
  bind({binding(1010, WM_MBUTTONUP, 0), binding(2010, WM_MBUTTONUP, 0)});
  HWND view = w->filelist_window->view->hwnd();
  command_recorder_t filelist(w->filelist_window->hwnd(), {1010}), viewer(w->viewer_window->hwnd(), {2010});
  const LPARAM at = point_at(view);
  EXPECT_TRUE(hook(view, WM_MBUTTONUP, 0, at));
  EXPECT_EQ(filelist.count(1010), 1);
  EXPECT_EQ(viewer.count(2010), 0);  // the viewer's commands go to the viewer only from its view
  POINT screen = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ::ClientToScreen(view, &screen);
  EXPECT_EQ(GET_X_LPARAM(filelist.last_lparam()), screen.x);
  EXPECT_EQ(GET_Y_LPARAM(filelist.last_lparam()), screen.y);
}

TEST_F(main_window_shortcuts, a_held_key_repeats_a_page_command_but_runs_close_window_once) {
  bind({binding(2004, WM_KEYDOWN, VK_F5), binding(7, WM_KEYDOWN, VK_F6)});
  w->change_layout(2);
  command_recorder_t viewer(w->viewer_window->hwnd(), {2004});
  command_recorder_t frame(w->get_handle(), {7});
  HWND view = w->viewer_window->view->hwnd();
  EXPECT_TRUE(key(view, VK_F5));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(key(view, VK_F5, true));
  EXPECT_EQ(viewer.count(2004), 4);
  EXPECT_EQ(viewer.last_lparam(), MAKELPARAM(-32000, -32000));
  EXPECT_FALSE(w->is_key_repeat);

  EXPECT_TRUE(key(view, VK_F6));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(key(view, VK_F6, true));
  EXPECT_EQ(frame.count(7), 1);
}

TEST_F(main_window_shortcuts, edit_boxes_and_focused_views_keep_their_keys_and_unbound_input_goes_on) {
  bind({binding(1047, WM_KEYDOWN, VK_F3), binding(601, WM_KEYDOWN, VK_F7), binding(602, WM_KEYDOWN, VK_RETURN),
        binding(603, WM_KEYDOWN, VK_RETURN, true), binding(604, WM_KEYDOWN, VK_SPACE),
        binding(605, WM_KEYDOWN, VK_LEFT, false, true)});
  HWND pane = w->filelist_window->hwnd(), view = w->filelist_window->view->hwnd();
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, pane, nullptr, nullptr, nullptr);
  HWND tree_view = w->f_tree_window->view->hwnd();
  struct case_t {
    const char* what;
    HWND window, focus;
    UINT vk;
    bool shift;
    int command;  // the command that must run; 0 none
  };
  const case_t cases[] = {
      {"F3 in an edit box that is not the tool strip's", edit, edit, VK_F3, false, 0},
      {"a main-window key in an edit box", edit, edit, VK_F7, false, 0},
      {"F3 in the file-list view", view, view, VK_F3, false, 1047},
      {"Enter in the focused file-list view", view, view, VK_RETURN, false, 0},
      {"Shift+Enter in the focused file-list view", view, view, VK_RETURN, true, 603},
      {"Enter with the focus elsewhere", view, edit, VK_RETURN, false, 602},
      {"Space in the focused tree", tree_view, tree_view, VK_SPACE, false, 0},
      {"an unbound key", view, view, VK_F9, false, 0},
  };
  for (const case_t& c : cases) {
    command_recorder_t frame(w->get_handle(), {601, 602, 603, 604, 605});
    command_recorder_t filelist(pane, {1047});
    ::SetFocus(c.focus);
    BYTE keys[256] = {};
    if (c.shift) keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    const bool taken = key(c.window, c.vk);
    EXPECT_EQ(taken, c.command != 0) << c.what;
    int ran = 0;  // the edit box's own notifications to the pane are no commands of ours
    for (int id : {601, 602, 603, 604, 605, 1047}) ran += frame.count(id) + filelist.count(id);
    EXPECT_EQ(ran, c.command ? 1 : 0) << c.what;
    if (c.command) {
      EXPECT_EQ(frame.count(c.command) + filelist.count(c.command), 1) << c.what;
    }
  }
  ::DestroyWindow(edit);
}

TEST_F(main_window_shortcuts, alt_alone_enters_the_menu_bar_selection_but_not_after_it_ran_a_shortcut) {
  bind({binding(601, WM_KEYDOWN, 'K', false, false, true)});
  command_recorder_t frame(w->get_handle(), {601});
  HWND view = w->filelist_window->view->hwnd();
  g_t::menubar_t* bar = w->filelist_window->menubar.get();
  ::SetFocus(view);

  EXPECT_FALSE(key(view, VK_MENU, false, WM_SYSKEYDOWN));
  key(view, VK_MENU, false, WM_SYSKEYUP);
  EXPECT_TRUE(bar->alt_mode);
  bar->end_select();
  ::SetFocus(view);

  EXPECT_FALSE(key(view, VK_MENU, false, WM_SYSKEYDOWN));
  EXPECT_TRUE(key(view, 'K', false, WM_SYSKEYDOWN));
  EXPECT_EQ(frame.count(601), 1);
  key(view, VK_MENU, false, WM_SYSKEYUP);
  EXPECT_FALSE(bar->alt_mode);
}

// Real input through the system's queue, as a person's hand makes it.
void send_input(std::initializer_list<INPUT> inputs) {
  for (INPUT in : inputs) {
    ::SendInput(1, &in, sizeof in);
    ::Sleep(30);
  }
}
INPUT key_input(WORD vk, bool up) {
  INPUT in = {INPUT_KEYBOARD};
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}
void click_at(HWND window, POINT at) {
  ::ClientToScreen(window, &at);
  ::SetCursorPos(at.x, at.y);
  INPUT down = {INPUT_MOUSE}, up = {INPUT_MOUSE};
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send_input({down, up});
}
// The focus goes over through the deferred setter's queue, which only the program's main loop empties:
// this runs what is queued there, in order, as that loop would.
void run_focus_queue() {
  MSG m;
  while (::PeekMessageW(&m, g_t::set_focus_t::inst()->handle(), g_t::set_focus_t::focus_message,
                        g_t::set_focus_t::focus_message, PM_REMOVE))
    ::DispatchMessageW(&m);
}

TEST_F(main_window_shortcuts, after_a_full_screen_button_alt_enter_leaves_full_screen_although_a_side_pane_had_the_focus) {
  // The bindings the menus show for full screen.
  bind({binding(2033, WM_KEYDOWN, VK_RETURN, false, false, true), binding(3008, WM_KEYDOWN, VK_RETURN, false, false, true)});
  struct case_t {
    const char* what;
    int layout, command;
    g_t::toolbar_t* bar;
    HWND side_view;  // a person clicked there before the button; full screen hides it
  };
  const case_t cases[] = {
      {"the viewer's tool strip, from the tree", 2, 2033, w->viewer_window->tool->toolbar5.get(),
       w->v_tree_window->view->hwnd()},
      {"the player's tool bar, from the playlist", 4, 3008, w->player_window->tool->toolbar1.get(),
       w->playlist_window->view->hwnd()},
  };
  const std::vector<g_t::layout_record_t> saved(std::begin(w->layouts), std::end(w->layouts));
  w->layouts[2].tree_pin = w->layouts[4].playlist_pin = true;
  w->layouts[3].tree_pin = w->layouts[5].playlist_pin = false;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    w->change_layout(c.layout);
    run_until([] { return false; }, 200);
    ASSERT_TRUE(::IsWindowVisible(c.side_view));
    RECT area = {};
    ::GetClientRect(c.side_view, &area);
    click_at(c.side_view, {area.right / 2, area.bottom - 5});
    run_until([&] { return run_focus_queue(), ::GetFocus() == c.side_view; }, 2000);
    ASSERT_EQ(::GetFocus(), c.side_view);

    RECT face = {};
    c.bar->get_rect_from_cmd(c.command, &face);
    click_at(c.bar->hwnd(), {(face.left + face.right) / 2, (face.top + face.bottom) / 2});
    ASSERT_TRUE(run_until([&] { return w->get_layout() == c.layout + 1; }, 5000)) << "the button went to full screen";
    run_focus_queue();
    send_input({key_input(VK_MENU, false), key_input(VK_RETURN, false), key_input(VK_RETURN, true),
                key_input(VK_MENU, true)});
    EXPECT_TRUE(run_until([&] { return w->get_layout() == c.layout; }, 5000)) << "Alt+Enter left full screen";
    run_focus_queue();
  }
  std::copy(saved.begin(), saved.end(), std::begin(w->layouts));
  w->change_layout(0);
  run_focus_queue();
}

}  // namespace
