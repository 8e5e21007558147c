// A main window's layouts, pins and full screen, its pane sizes, splitters and DPI, the fly-out host,
// the information bar and the sizing shadow, and the whole window after a lost graphics device, in a test
// program on its own loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "core/async/message_hook.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/sizing_window.h"
#include "core/main_window/splitters.h"
#include "core/settings/config_params.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/support/lost_device.h"
#include "tests/support/process.h"
#include "tests/support/ui_test_support.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/frame/pin_button.h"

namespace {

using g_t::main_window_t;
using g_t::pin_button_t;

// The tests share one window: w is static and the first test's SetUp creates it. Whatever a test
// changes outlives it, so SetUp or the test itself has to put it back; the DPI, the popup's lock
// and the settings object, for example, are not restored by SetUp.
class main_window_layout : public g_t::test::main_window_test_t {
 protected:
  // Leaves the layout the previous test ended in before it overwrites the records. When layout 0
  // was already current, change_layout does nothing, so the two apply calls are what bring the
  // fresh pin values to the panes. The client size comes last and gives the tests a known 900 by
  // 600 area.
  void SetUp() override {
    if (!w) w = new_window();
    w->change_layout(0);
    for (g_t::layout_record_t& r : w->layouts) r = g_t::layout_record_t();
    w->layouts[0].tree_pin = w->layouts[0].playlist_pin = true;
    w->layouts[2].tree_pin = true;
    w->layouts[4].playlist_pin = true;
    w->tree_pin->pinned = w->playlist_pin->pinned = true;
    w->apply_tree_pin();
    w->apply_playlist_pin();
    set_client_size(900, 600);
  }

  // Sets the size of the client area, not of the window: the difference between the outer and the
  // client size is added back. With borders 16 wide in total, a width of 900 asks for a window of
  // 916. The client rectangle starts at 0, so its right and bottom are its width and height.
  static void set_client_size(int width, int height) {
    RECT outer = screen_rect(w->get_handle()), client;
    ::GetClientRect(w->get_handle(), &client);
    ::SetWindowPos(w->get_handle(), nullptr, 60, 60, width + (outer.right - outer.left) - client.right,
                   height + (outer.bottom - outer.top) - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // A child's rectangle in the frame's client coordinates.
  static RECT in_frame(HWND child) {
    // MapWindowPoints takes the rectangle as an array of two points, hence the count of 2; the
    // null source window means screen coordinates.
    RECT r = screen_rect(child);
    ::MapWindowPoints(nullptr, w->get_handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static int width_of(HWND window) {
    RECT r = screen_rect(window);
    return r.right - r.left;
  }
  static POINT centre_of(HWND window) {
    RECT r = screen_rect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static POINT client_point(int x, int y) {
    POINT p = {x, y};
    ::ClientToScreen(w->get_handle(), &p);
    return p;
  }
  // Hands a mouse-button message at the cursor to the message hooks, as the loop does.
  static void hook_button(UINT message) {
    // The hooks alone see this message; it is not sent on to the window under the cursor. The
    // cursor must therefore be in place before the call, because it decides which window the
    // message names.
    POINT p;
    ::GetCursorPos(&p);
    MSG msg = {};
    msg.hwnd = ::WindowFromPoint(p);
    msg.message = message;
    g_t::message_hook_mgr_t::inst()->dispatch(&msg);
  }
  // IsWindowVisible also asks for visible parents, so a pane inside a hidden host counts as
  // hidden.
  static bool visible(HWND window) { return ::IsWindowVisible(window) != FALSE; }
  static void send_command(WPARAM id, LPARAM from = 0) {
    ::SendMessageW(w->get_handle(), WM_COMMAND, id, from);
  }

  static inline main_window_t* w = nullptr;
};

// When the window is too narrow, the two widths add up to the window width less 380: 800 gives 420
// = 220 + 200, where the larger left pane gives way alone, and 760 gives 380 = 190 + 190, where
// equal splits shrink alike. At 1200 both splits fit. The cases run in order on one window, and
// the last shows that widening brings back the full widths.
TEST_F(main_window_layout, the_side_panes_take_the_widths_the_splits_and_the_window_width_allow) {
  const int menu = w->get_menubar()->calc_height();
  struct {
    const char* label;
    int split1, split2, width, left, right;
  } cases[] = {
      {"the left pane gives way", 300, 200, 800, 220, 200},
      {"both panes shrink alike", 300, 300, 760, 190, 190},
      {"the window widens: the splits again", 300, 300, 1200, 300, 300},
  };
  for (const auto& c : cases) {
    w->layouts[0].v_split1 = c.split1;
    w->layouts[0].v_split2 = c.split2;
    set_client_size(c.width, 600);
    EXPECT_EQ(w->layouts[0].left_width, c.left) << c.label;
    EXPECT_EQ(w->layouts[0].right_width, c.right) << c.label;
    // The wanted width stays stored while the applied one shrinks; overwriting it would keep the
    // pane narrow after the window widens.
    EXPECT_EQ(w->layouts[0].v_split1, c.split1) << c.label;
    // The right width includes its splitter and the left width does not. In the 800 wide case the
    // tree covers 0 to 220, its splitter 220 to 224, the file list 224 to 600, the second splitter
    // starts at 600 and the playlist covers 604 to 800.
    RECT tree = in_frame(w->f_tree_window->hwnd()), split1 = in_frame(w->v_splitter1->hwnd());
    RECT centre = in_frame(w->filelist_window->hwnd()), split2 = in_frame(w->v_splitter2->hwnd());
    RECT playlist = in_frame(w->playlist_window->hwnd());
    EXPECT_EQ(tree.left, 0) << c.label;
    EXPECT_EQ(tree.top, menu) << c.label;
    EXPECT_EQ(tree.right, c.left) << c.label;
    EXPECT_EQ(split1.left, c.left) << c.label;
    EXPECT_EQ(split1.right, c.left + 4) << c.label;
    EXPECT_EQ(centre.left, c.left + 4) << c.label;
    EXPECT_EQ(centre.right, c.width - c.right) << c.label;
    EXPECT_EQ(split2.left, c.width - c.right) << c.label;
    EXPECT_EQ(playlist.left, c.width - c.right + 4) << c.label;
    EXPECT_EQ(playlist.right, c.width) << c.label;
    EXPECT_EQ(playlist.bottom, 600 - w->get_statusbar_height()) << c.label;
    // The status bar lies between the viewer's and the player's pins along the bottom.
    RECT status = in_frame(w->get_statusbar()->hwnd());
    EXPECT_EQ(status.left, 32) << c.label;
    EXPECT_EQ(status.right, c.width - 32) << c.label;
    EXPECT_EQ(status.top, playlist.bottom) << c.label;
    EXPECT_EQ(status.bottom, 600) << c.label;
    EXPECT_EQ(in_frame(w->viewer_pin->hwnd()).top, status.top) << c.label;
  }
  // With a height of 0 the position checks above could pass without a status bar on show.
  EXPECT_GT(w->get_statusbar_height(), 0);
  EXPECT_EQ(w->get_statusbar(), w->filelist_window->statusbar.get());
  EXPECT_TRUE(::IsWindowVisible(w->filelist_window->statusbar->hwnd()));
  EXPECT_FALSE(::IsWindowVisible(w->player_window->statusbar->hwnd()));
  // The pins and the menu bar share the top row.
  EXPECT_EQ(in_frame(w->tree_pin->hwnd()).right, 32);
  EXPECT_EQ(in_frame(w->get_menubar()->hwnd()).left, 32);
  // 1200 is the width the last case left behind.
  EXPECT_EQ(in_frame(w->playlist_pin->hwnd()).left, 1200 - 32);
  EXPECT_EQ(g_t::config_params_t::inst()->mv_v_split1[0], 300);
}

// The stored width is the distance from the window's side to the cursor, held within limits. On
// the left, 50 becomes 100 and 1000 becomes 400. On the right it is 1200 less the position: 1190
// gives 10, raised to 104; 900 gives 300; 100 gives 1100, cut to 400. The right minimum is 4
// larger because that width includes the splitter.
TEST_F(main_window_layout, dragging_a_splitter_stores_the_width_in_its_limits) {
  set_client_size(1200, 600);
  struct {
    const char* label;
    bool left_splitter;
    int x, stored;
  } cases[] = {
      {"left to 50", true, 50, 100}, {"left to 1000", true, 1000, 400}, {"left to 250", true, 250, 250},
      {"right to 1190", false, 1190, 104}, {"right to 900", false, 900, 300}, {"right to 100", false, 100, 400},
  };
  for (const auto& c : cases) {
    HWND bar = c.left_splitter ? w->v_splitter1->hwnd() : w->v_splitter2->hwnd();
    // The start is measured anew for each case, since the previous drag moved the bar. The
    // messages carry the same point, 1,1, throughout, so it is the real cursor position that
    // decides the result, and it must be set before each message.
    POINT start = centre_of(bar);
    ::SetCursorPos(start.x, start.y);
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    POINT to = client_point(c.x, 300);
    ::SetCursorPos(to.x, to.y);
    ::SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
    ::SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    const g_t::config_params_t* config = g_t::config_params_t::inst();
    if (c.left_splitter) {
      EXPECT_EQ(w->layouts[0].v_split1, c.stored) << c.label;
      EXPECT_EQ(config->mv_v_split1[0], c.stored) << c.label;
      EXPECT_EQ(in_frame(bar).left, w->layouts[0].left_width) << c.label;
    } else {
      EXPECT_EQ(w->layouts[0].v_split2, c.stored) << c.label;
      EXPECT_EQ(config->mv_v_split2[0], c.stored) << c.label;
      EXPECT_EQ(in_frame(bar).left, 1200 - w->layouts[0].right_width) << c.label;
    }
  }
}

TEST_F(main_window_layout, a_dpi_change_scales_the_window_and_its_minimum_size) {
  g_t::config_params_t* config = g_t::config_params_t::inst();
  // Asks the window for its minimum as the system does before a resize; the structure starts
  // zeroed, so an unanswered message would give 0.
  auto min_track = [] {
    MINMAXINFO info = {};
    ::SendMessageW(w->get_handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.ptMinTrackSize;
  };
  EXPECT_EQ(min_track().x, 640);
  EXPECT_EQ(min_track().y, 480);

  RECT suggested = {60, 60, 860, 660};  // smaller than the minimum at 144 DPI
  ::SendMessageW(w->get_handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // From 96 to 144 DPI the metrics grow by half: the pin size from 32 to 48, the splitter from 4
  // to 6 and the minimum from 640 by 480 to 960 by 720. The suggested rectangle is 800 by 600, so
  // its position is taken but its size is raised to that minimum.
  EXPECT_EQ(w->dpi, 144);
  EXPECT_EQ(w->monitor_dpi, 144);
  EXPECT_EQ(w->pin_size, 48);
  EXPECT_EQ(w->split_width, 6);
  EXPECT_EQ(w->tree_pin->size, 24);
  EXPECT_EQ(min_track().x, 960);
  EXPECT_EQ(min_track().y, 720);
  RECT r = screen_rect(w->get_handle());
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.right - r.left, 960) << "enlarged to the minimum";
  EXPECT_EQ(r.bottom - r.top, 720);

  // The same monitor DPI again changes nothing.
  RECT other = {0, 0, 2000, 1500};
  ::SendMessageW(w->get_handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(screen_rect(w->get_handle()).right, r.right);

  // With an absolute DPI the metrics stay and the size follows the size rule, not the suggestion.
  config->is_dpi_abs = 1;
  // Measured before the message, because the expected size is worked out from the size the window
  // had at 144 DPI. The 2000 by 1500 suggestion must have no part in it.
  RECT before = screen_rect(w->get_handle());
  ::SendMessageW(w->get_handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(w->dpi, 96);
  SIZE expected = g_t::apply_size_rule({before.right - before.left, before.bottom - before.top}, 144, 96, true);
  r = screen_rect(w->get_handle());
  EXPECT_EQ(r.right - r.left, expected.cx);
  EXPECT_EQ(r.bottom - r.top, expected.cy);
  ::SendMessageW(w->get_handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(w->dpi, 96) << "the setting alone decides";
  // The settings object is shared by the whole test program, so the flag is cleared before the
  // window goes back to 96 DPI. SetUp does not restore the DPI, and later tests count on 32 wide
  // pins and 4 wide splitters.
  config->is_dpi_abs = 0;
  RECT back = {60, 60, 960, 760};
  ::SendMessageW(w->get_handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(w->dpi, 96);
  EXPECT_EQ(w->pin_size, 32);

  // A damaged setting of 0 counts as 96 rather than dividing by zero.
  w->change_dpi(0, 0, nullptr);
  EXPECT_EQ(w->dpi, 96);
  EXPECT_EQ(w->split_width, 4);
}

TEST_F(main_window_layout, a_layout_is_laid_out_once_and_again_after_a_reset_which_reopens_the_root) {
  HWND pane = w->filelist_window->hwnd();
  // The pane is then moved out of place by hand, to 1,1 with a size of 10 by 10, as a marker: a
  // right edge still at 11 shows that no layout pass ran, while the old rectangle coming back
  // after the reset shows that one did.
  RECT laid = in_frame(pane);
  ::SetWindowPos(pane, nullptr, 1, 1, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
  w->change_layout(0);
  EXPECT_EQ(in_frame(pane).right, 11) << "the same layout again does nothing";

  w->reset();
  w->reinit();
  // The cleared flag lets the next change_layout(0) do its work although the layout number is the
  // same.
  EXPECT_FALSE(w->layout_applied);
  EXPECT_TRUE(w->filelist_window->view->is_empty());
  w->change_layout(0);
  RECT again = in_frame(pane);
  EXPECT_TRUE(::EqualRect(&laid, &again));
  // The listing arrives later through the message loop, so the test pumps messages until the view
  // has entries.
  EXPECT_TRUE(run_until([] { return !w->filelist_window->view->is_empty(); }));
  EXPECT_STREQ(w->filelist_window->view->path.path.c_str(), L"") << "the namespace root";
}

TEST_F(main_window_layout, from_the_full_screen_player_to_the_viewer_full_screen_ends_and_the_view_returns) {
  // Taken before full screen begins, to compare with the place the window returns to.
  RECT windowed = screen_rect(w->get_handle());
  w->change_layout(5);
  MONITORINFO info = {sizeof info};
  ::GetMonitorInfoW(::MonitorFromWindow(w->get_handle(), MONITOR_DEFAULTTONEAREST), &info);
  RECT full = screen_rect(w->get_handle());
  // The whole monitor rectangle is meant, including the part a taskbar covers, not the work area.
  EXPECT_TRUE(::EqualRect(&full, &info.rcMonitor));
  EXPECT_EQ(::GetWindowLongW(w->get_handle(), GWL_STYLE) & WS_CAPTION, 0);
  // Full screen moves the player's parts out of their pane: the view goes straight into the frame
  // and the tool strip into the bottom strip. The change to layout 2 has to hand both back, or the
  // player's pane would come up without them later.
  EXPECT_EQ(::GetParent(w->player_window->view->hwnd()), w->get_handle());
  EXPECT_EQ(::GetParent(w->player_window->tool->hwnd()), w->bottom_wnd.get());
  EXPECT_FALSE(visible(w->playlist_window->hwnd()));
  EXPECT_FALSE(visible(w->tree_pin->hwnd()));
  EXPECT_TRUE(w->player_pin->pinned);

  w->change_layout(2);
  RECT back = screen_rect(w->get_handle());
  EXPECT_TRUE(::EqualRect(&back, &windowed));
  // WS_CAPTION is made of two style bits, so the masked value is compared with the whole constant;
  // a test for nonzero would accept the border bit alone.
  EXPECT_EQ(::GetWindowLongW(w->get_handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(::GetParent(w->player_window->view->hwnd()), w->player_window->hwnd());
  EXPECT_EQ(::GetParent(w->player_window->tool->hwnd()), w->player_window->hwnd());
  EXPECT_EQ(::GetParent(w->viewer_window->menubar->hwnd()), w->get_handle());
  EXPECT_TRUE(visible(w->viewer_window->hwnd()));
  EXPECT_TRUE(visible(w->viewer_window->menubar->hwnd()));
  EXPECT_FALSE(visible(w->player_window->hwnd()));
  EXPECT_TRUE(w->viewer_pin->pinned);
  EXPECT_FALSE(w->player_pin->pinned);
  EXPECT_TRUE(w->tree_pin->pinned) << "record 2 pins the tree";
  EXPECT_FALSE(w->playlist_pin->pinned);
  // The file list and the viewer have separate tree windows, so the pinned tree of layout 2 is
  // v_tree_window and the other must be hidden.
  EXPECT_TRUE(visible(w->v_tree_window->hwnd()));
  EXPECT_FALSE(visible(w->f_tree_window->hwnd()));
  EXPECT_FALSE(visible(w->playlist_window->hwnd()));
}

TEST_F(main_window_layout, pin_commands_toggle_the_side_panes_except_in_the_bare_layouts) {
  // One command must change the pin button, the layout's record, the pane with its splitter and
  // the stored setting together. The file list then starts at 0, taking over the room of both the
  // tree and the splitter.
  send_command(main_window_t::pin_tree_command);
  EXPECT_FALSE(w->tree_pin->pinned);
  EXPECT_FALSE(w->layouts[0].tree_pin);
  EXPECT_FALSE(visible(w->f_tree_window->hwnd()));
  EXPECT_FALSE(visible(w->v_splitter1->hwnd()));
  EXPECT_EQ(in_frame(w->filelist_window->hwnd()).left, 0);
  EXPECT_EQ(g_t::config_params_t::inst()->mw_tree_pin[0], 0);
  send_command(main_window_t::pin_playlist_command);
  EXPECT_FALSE(visible(w->playlist_window->hwnd()));
  send_command(main_window_t::pin_tree_command);
  send_command(main_window_t::pin_playlist_command);
  EXPECT_TRUE(visible(w->f_tree_window->hwnd()));
  EXPECT_TRUE(visible(w->playlist_window->hwnd()));

  for (int bare : {3, 5}) {
    w->change_layout(bare);
    // The values are read after the switch and compared after both commands: in layouts 3 and 5
    // the commands must leave the records as they were.
    bool tree = w->layouts[bare].tree_pin, playlist = w->layouts[bare].playlist_pin;
    send_command(main_window_t::pin_tree_command);
    send_command(main_window_t::pin_playlist_command);
    EXPECT_EQ(w->layouts[bare].tree_pin, tree) << bare;
    EXPECT_EQ(w->layouts[bare].playlist_pin, playlist) << bare;
  }
}

TEST_F(main_window_layout, the_viewer_and_player_pins_switch_layouts_and_a_hovered_unpinned_pin_flies_its_pane_out) {
  auto click = [](pin_button_t* pin) {
    ::SendMessageW(pin->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(pin->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  };
  // The viewer and player pins share the status bars' row, which has no height until the panes have
  // status bars: their clicks are sent as the buttons send them.
  auto clicked = [](pin_button_t* pin) {
    // The button flips its own state before it reports the click, and the command passes the
    // button along, so the flip has to come first here too. From layout 0 the viewer pin leads to
    // 2, the player pin to 4, and the player pin again, now released, back to 0.
    pin->pinned = !pin->pinned;
    send_command(g_t::pin_click_command, reinterpret_cast<LPARAM>(pin));
  };
  clicked(w->viewer_pin.get());
  EXPECT_EQ(w->layout, 2);
  clicked(w->player_pin.get());
  EXPECT_EQ(w->layout, 4);
  EXPECT_FALSE(w->viewer_pin->pinned);
  clicked(w->player_pin.get());
  EXPECT_EQ(w->layout, 0);

  click(w->tree_pin.get());
  EXPECT_FALSE(w->layouts[0].tree_pin);
  // The unpinned tree is hidden but keeps its rectangle, and the fly-out opens exactly there,
  // wider by the splitter width.
  RECT tree = screen_rect(w->f_tree_window->hwnd());
  send_command(g_t::pin_hover_command, reinterpret_cast<LPARAM>(w->tree_pin.get()));
  EXPECT_EQ(w->popup->child, w->f_tree_window->hwnd());
  EXPECT_TRUE(visible(w->f_tree_window->hwnd()));
  RECT host = screen_rect(w->popup->handle.get());
  EXPECT_EQ(host.left, tree.left);
  EXPECT_EQ(host.top, tree.top);
  EXPECT_EQ(host.right, tree.right + w->split_width) << "with its draggable edge";
  // A pinned pane does not fly out.
  send_command(g_t::pin_hover_command, reinterpret_cast<LPARAM>(w->playlist_pin.get()));
  // The playlist is still pinned, so the tree must stay the popup's child.
  EXPECT_EQ(w->popup->child, w->f_tree_window->hwnd());
  // Pinning the flown-out tree keeps it in view, back in the frame.
  click(w->tree_pin.get());
  EXPECT_EQ(w->popup->child, nullptr);
  EXPECT_EQ(::GetParent(w->f_tree_window->hwnd()), w->get_handle());
  EXPECT_TRUE(visible(w->f_tree_window->hwnd()));
}

TEST_F(main_window_layout, in_a_bare_layout_the_edges_bring_up_the_strips_and_the_top_corners_the_side_panes) {
  // These widths go into the record before the switch, so the fly-outs opened in layout 3 can be
  // recognised by them.
  w->layouts[3].left_width = 200;
  w->layouts[3].right_width = 240;
  w->change_layout(3);
  RECT client;
  ::GetClientRect(w->get_handle(), &client);
  // Measured once in layout 3 and used for the layout 5 rows as well, which works because the
  // client area has the same size in both.
  const int W = client.right, H = client.bottom;
  EXPECT_EQ(::GetParent(w->viewer_window->view->hwnd()), w->get_handle());
  RECT view = in_frame(w->viewer_window->view->hwnd());
  EXPECT_TRUE(::EqualRect(&view, &client));

  struct {
    const char* label;
    int layout;
    POINT at;  // client coordinates
    HWND shown;
    std::vector<HWND> inside;
  } cases[] = {
      {"the middle: nothing", 3, {W / 2, H / 2}, nullptr, {}},
      {"the top edge: menu bar, tool strip and address bar", 3, {W / 2, 2}, w->top_wnd.get(),
       {w->viewer_window->menubar->hwnd(), w->viewer_window->tool->hwnd(), w->viewer_window->address_window->hwnd()}},
      {"the top-left corner area: the viewer's tree", 3, {20, H / 5}, w->v_tree_window->hwnd(), {}},
      {"the top-right corner area: the playlist", 3, {W - 20, H / 5}, w->playlist_window->hwnd(), {}},
      {"the lower left side: nothing", 3, {20, H / 2}, nullptr, {}},
      {"the bottom edge: the pins and the status bar", 3, {W / 2, H - 2}, w->bottom_wnd.get(),
       {w->viewer_pin->hwnd(), w->viewer_window->statusbar->hwnd(), w->player_pin->hwnd()}},
      {"the player's bottom edge: its tool strip and status bar", 5, {W / 2, H - 2}, w->bottom_wnd.get(),
       {w->player_window->tool->hwnd(), w->player_window->statusbar->hwnd()}},
      {"the player's top edge: its menu bar", 5, {W / 2, 2}, w->top_wnd.get(), {w->player_window->menubar->hwnd()}},
  };
  for (const auto& c : cases) {
    w->change_layout(c.layout);
    // Without this, a strip left open by the previous case could be taken for the one this pointer
    // position brings up.
    w->popup->hide(nullptr);
    POINT p = client_point(c.at.x, c.at.y);
    move_mouse(p.x, p.y);
    EXPECT_EQ(w->popup->child, c.shown) << c.label;
    // IsChild accepts descendants at any depth, so the parts may sit inside another window of the
    // popup.
    for (HWND part : c.inside) EXPECT_TRUE(::IsChild(w->popup->handle.get(), part)) << c.label;
    if (c.shown == w->v_tree_window->hwnd()) {
      EXPECT_EQ(width_of(w->popup->handle.get()), 200 + w->split_width) << c.label;
    }
    // Nothing is added to 240, unlike the tree's 200, because the right width already includes the
    // splitter.
    if (c.shown == w->playlist_window->hwnd()) {
      EXPECT_EQ(width_of(w->popup->handle.get()), 240) << c.label;
    }
  }
  w->popup->hide(nullptr);
  w->change_layout(0);
  EXPECT_EQ(::GetParent(w->viewer_window->menubar->hwnd()), w->get_handle());
  EXPECT_EQ(::GetParent(w->viewer_window->view->hwnd()), w->viewer_window->hwnd());
}

TEST_F(main_window_layout, the_fly_out_and_the_information_bar_follow_the_pointer_and_the_keys) {
  g_t::main_window_popup_t* host = w->popup.get();
  g_t::info_window_t* info = w->info_window.get();
  // Brings the popup to a known state whatever the previous case left: unlocked, closed, then
  // opened again by hovering the unpinned tree pin, with the pointer at its centre. The lock is
  // lifted before hiding.
  auto open_tree = [host] {
    host->locked = false;
    host->hide(nullptr);
    w->tree_pin->pinned = w->layouts[0].tree_pin = false;
    w->apply_tree_pin();
    send_command(g_t::pin_hover_command, reinterpret_cast<LPARAM>(w->tree_pin.get()));
    POINT in = centre_of(host->handle.get());
    move_mouse(in.x, in.y);
  };
  auto outside = [] {
    POINT p = client_point(600, 300);
    move_mouse(p.x, p.y);
  };
  // KillTimer succeeds when the timer exists, which makes it a query, but one that removes the
  // timer it finds. A case that still needs the timer has to set it again after asking.
  auto timer_armed = [host] { return ::KillTimer(host->handle.get(), g_t::main_window_popup_t::leave_timer) != FALSE; };
  // The cases form one sequence and cannot be reordered: the release continues the press before
  // it, the timer closes the fly-out the case before left open, and the second message needs the
  // first still on show.
  struct {
    const char* label;
    std::function<void()> act;
    std::function<bool()> holds;
  } cases[] = {
      {"a click on the tree pin counts as inside",
       [&] {
         open_tree();
         POINT pin = centre_of(w->tree_pin->hwnd());
         ::SetCursorPos(pin.x, pin.y);
         hook_button(WM_LBUTTONDOWN);
       },
       [host] { return host->child != nullptr; }},
      {"a press inside dragged outside keeps it open",
       [&] {
         open_tree();
         hook_button(WM_LBUTTONDOWN);
         outside();
       },
       [host] { return host->child != nullptr && host->pressed; }},
      {"the release outside then closes it", [&] { hook_button(WM_LBUTTONUP); },
       [host] { return host->child == nullptr; }},
      {"a click outside closes it",
       [&] {
         open_tree();
         outside();
         hook_button(WM_LBUTTONDOWN);
       },
       [host] { return host->child == nullptr; }},
      {"leaving and coming back arms and disarms the 500 ms timer",
       [&] {
         open_tree();
         outside();
         EXPECT_TRUE(timer_armed());
         ::SetTimer(host->handle.get(), g_t::main_window_popup_t::leave_timer, 500, nullptr);
         POINT in = centre_of(host->handle.get());
         move_mouse(in.x, in.y);
       },
       [&] { return host->child != nullptr && !timer_armed(); }},
      {"the timer closes it", [&] { ::SendMessageW(host->handle.get(), WM_TIMER, 0, 0); },
       [host] { return host->child == nullptr; }},
      {"locked, neither a click outside nor the timer closes it",
       [&] {
         open_tree();
         host->locked = true;
         outside();
         hook_button(WM_LBUTTONDOWN);
         ::SendMessageW(host->handle.get(), WM_TIMER, 0, 0);
       },
       [host] { return host->child != nullptr; }},
      {"a message for window index 16 is shown nowhere",
       [&] {
         host->locked = false;
         host->hide(nullptr);
         // A scope with the index MAX_WINDOW stands for a thread that works for no window, so the
         // bar of this window must stay hidden.
         g_t::wid_scope_t scope(g_t::MAX_WINDOW);
         g_t::info_window_t::info(L"nobody");
       },
       [info] { return !info->shown; }},
      {"a message for the window fades in over its bottom edge",
       [&] {
         g_t::wid_scope_t scope(w->id);
         g_t::info_window_t::info(L"first");
       },
       [info] {
         RECT bar = screen_rect(info->handle.get()), client;
         ::GetClientRect(w->get_handle(), &client);
         // The bar is 50 high and ends at the bottom of the client area, so both edges are
         // compared in screen coordinates.
         POINT bottom = client_point(0, client.bottom);
         return info->shown && info->text == L"first" && bar.bottom == bottom.y && bar.top == bottom.y - 50 &&
                visible(info->handle.get());
       }},
      {"a second message while one shows is ignored",
       [&] {
         g_t::wid_scope_t scope(w->id);
         g_t::info_window_t::info(L"second");
       },
       [info] { return info->shown && info->text == L"first"; }},
      {"a key starts the fade-out",
       [&] {
         MSG key = {w->filelist_window->view->hwnd(), WM_KEYDOWN, 'A', 0};
         g_t::message_hook_mgr_t::inst()->dispatch(&key);
       },
       [info] { return !info->shown; }},
      {"the loop's failure notice shows in the window the thread works for",
       [&] {
         g_t::wid_scope_t scope(w->id);
         g_t::show_notice(L"失敗しました");
       },
       [info] { return info->shown && info->text == L"失敗しました"; }},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_TRUE(c.holds()) << c.label;
  }
  // The window is shared, so the popup is unlocked and closed and the fade-out is waited for
  // before the next test begins.
  host->locked = false;
  host->hide(nullptr);
  info->hide();
  EXPECT_TRUE(run_until([info] { return !visible(info->handle.get()); }));
}

TEST_F(main_window_layout, the_sizing_shadow_follows_the_pressed_cursor_on_its_own_thread_and_stops_at_the_minimum) {
  g_t::sizing_window_t* sizing = w->sizing_window.get();
  HWND glow = sizing->glow_window();
  EXPECT_NE(::GetWindowThreadProcessId(glow, nullptr), ::GetCurrentThreadId());
  // The press lands on the window's own view.
  POINT press = centre_of(w->filelist_window->view->hwnd());
  ::SetCursorPos(press.x, press.y);
  // The press is real input because GetAsyncKeyState reports the button's actual state, which a
  // sent message would not change. It arrives with a delay, so the test waits for it before
  // starting the sizing.
  INPUT down = {INPUT_MOUSE};
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &down, sizeof down);
  ASSERT_TRUE(g_t::test::wait_until(5000, [] { return ::GetAsyncKeyState(VK_LBUTTON) < 0; }));

  // The cursor lies 400 left of the frame's right edge. Following it, the left edge would leave a
  // width of 400, below the minimum of 640, so it stops 240 left of the cursor.
  const RECT frame = {press.x - 300, press.y - 200, press.x + 400, press.y + 300};
  sizing->start(1, frame, {640, 480}, {0, 0}, 96);
  // This thread pumps nothing meanwhile: the glow's own thread moves it.
  RECT expected = {frame.right - 640 - 10, frame.top - 10, frame.right + 10, frame.bottom + 10};
  EXPECT_TRUE(g_t::test::wait_until(5000, [&] {
    RECT r = screen_rect(glow);
    return visible(glow) && ::EqualRect(&r, &expected);
  }));
  // The proposed rectangle is the window itself; the glow around it reaches 10 further on each
  // side.
  RECT proposed = sizing->proposed();
  EXPECT_EQ(proposed.left, frame.right - 640) << "the left edge stops at right - minimum width";

  // The release also matters beyond this test: the button would otherwise stay pressed for the
  // tests that follow.
  INPUT up = {INPUT_MOUSE};
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &up, sizeof up);
  sizing->detach();
  EXPECT_EQ(sizing->edge(), 0);
  EXPECT_TRUE(g_t::test::wait_until(5000, [glow] { return !visible(glow); }));
  run_until([] { return true; });
}

// A lost graphics device under a whole main window: its file list, folder tree, playlist, bars, pins and
// strips draw on the new device, and the window shows as it did.
TEST_F(main_window_layout, after_a_lost_device_the_whole_window_shows_as_it_did) {
  HWND frame = w->get_handle();
  // RDW_UPDATENOW paints the frame and its children before the call returns, so a capture right
  // after it sees the new picture.
  auto redraw = [&] { ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW); };
  // The window settles first: its listing and icons arrive, and two looks 300 ms apart agree.
  g_t::test::capture_t before;
  // Up to 20 rounds of 300 ms, about 6 seconds. The condition is never true, so each round pumps
  // messages for its full time. The first capture is compared with an empty one and becomes the
  // first reference.
  for (int i = 0; i < 20; ++i) {
    run_until([] { return false; }, 300);
    redraw();
    g_t::test::capture_t now = g_t::test::capture_window(frame);
    if (now.pixels_apart(before) == 0) break;
    before = now;
  }
  // A blank window would match itself after the loss, so the reference must show real content
  // first.
  ASSERT_GT(before.lit_pixels(), 50000);

  g_t::test::lost_device_t device;
  device.lose({w->filelist_window->view->d2d_render_target.get()});
  redraw();
  // Failed draws and presents prove that the loss reached the window, and the blank capture below
  // proves that the later match comes from drawing again. On a client area of 540000 pixels, 50000
  // is less than a tenth.
  EXPECT_GT(device.failed_draws, 0);
  EXPECT_GT(device.failed_presents, 0);
  EXPECT_GT(g_t::test::capture_window(frame).pixels_apart(before), 50000) << "the lost device left the window blank";
  EXPECT_TRUE(device.wait_until_restored([&] { return g_t::test::capture_window(frame).pixels_apart(before) == 0; },
                                         10000))
      << g_t::test::capture_window(frame).pixels_apart(before) << " pixels differ from the window before";
}

}  // namespace
