// The main window's frame controls: the pin button (press, hover, its drop target, its icon at 144 DPI)
// and the splitter bar (drag reports, capture loss, hover).
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <vector>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/device/dx11.h"
#include "ui/widgets/frame/pin_button.h"
#include "ui/widgets/frame/splitter.h"

namespace {

namespace t = g_t::test;
using g_t::pin_button_t;

// A main window for the controls: a plain frame that records what they send, with the pane-host answers.
class host_t : public g_t::pane_host_t {
 public:
  // Commands addressed to this handle end up in frame.received, the list that commands() counts.
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return 0; }
  // Stays at 96, so the 144 DPI test calls change_dpi on the pin directly instead of going through
  // the host.
  int get_dpi() const override { return 96; }
  void add_main_item(g_t::popupmenu_t*) override {}
  void add_mode_item(g_t::popupmenu_t*) override {}
  // The window is recorded before OLE is asked, so the list shows the request whatever
  // RegisterDragDrop returns.
  void register_drag_drop(HWND window, IDropTarget* target) override {
    registered.push_back(window);
    ::RegisterDragDrop(window, target);
  }
  void set_dragging(bool on) override { dragging = on; }

  // Compares the whole wparam, so a command with other bits in its high word isn't counted. The
  // total runs from the start of the test: a second click gives 2, not 1.
  size_t commands(WPARAM code) const {
    size_t n = 0;
    for (const t::received_t& r : frame.received)
      if (r.message == WM_COMMAND && r.wparam == code) ++n;
    return n;
  }

  t::plain_main_window_t frame{0, {100, 100, 500, 400}};
  std::vector<HWND> registered;
  bool dragging = false;
};

class pin_button_test : public ::testing::Test {
 protected:
  // RegisterDragDrop needs OLE initialized on the calling thread, and the pin asks for
  // registration while the fixture is being built, so this has to happen before the first fixture
  // exists.
  static void SetUpTestSuite() {
    t::init_com();
    ::OleInitialize(nullptr);
  }
  pin_button_test() {
    ::SetWindowPos(pin.hwnd(), nullptr, 10, 10, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // Runs before the members are destroyed, so host is still alive while the glow windows that
  // belong to it go away.
  ~pin_button_test() override { g_t::shadow_window_t::destroy_all(&host); }

  // SendMessageW returns after the window has handled the message, so expectations can follow at
  // once. MAKELPARAM keeps 16 bits per coordinate: -5 travels as 0xFFFB and has to be read back as
  // signed.
  void send(UINT message, int x, int y) { ::SendMessageW(pin.hwnd(), message, 0, MAKELPARAM(x, y)); }

  // Declared before pin, which receives its address. Members are destroyed in reverse order, so
  // the pin goes first.
  host_t host;
  pin_button_t pin{&host, g_t::dx11_t::inst()->d2d_img16_bmp.get(), 26, L"tree"};
};

TEST_F(pin_button_test, a_click_toggles_the_pin_and_tells_the_main_window_but_a_release_outside_does_nothing) {
  send(WM_LBUTTONDOWN, 5, 5);
  EXPECT_TRUE(pin.pressed);
  // Left of and below the 32 x 32 button: the press ends, but nothing toggles and no command is
  // sent.
  send(WM_LBUTTONUP, -5, 50);
  EXPECT_FALSE(pin.pressed);
  EXPECT_FALSE(pin.pinned);
  EXPECT_EQ(host.commands(g_t::pin_click_command), 0u);

  send(WM_LBUTTONDOWN, 5, 5);
  send(WM_LBUTTONUP, 6, 6);
  EXPECT_TRUE(pin.pinned);
  ASSERT_EQ(host.commands(g_t::pin_click_command), 1u);
  // The command carries the pin's address, which tells the receiver which pin was clicked.
  EXPECT_EQ(host.frame.received.back().lparam, reinterpret_cast<LPARAM>(&pin));
  send(WM_LBUTTONDOWN, 5, 5);
  send(WM_LBUTTONUP, 6, 6);
  EXPECT_FALSE(pin.pinned);
  EXPECT_EQ(host.commands(g_t::pin_click_command), 2u);

  pin.enabled = false;
  send(WM_LBUTTONDOWN, 5, 5);
  send(WM_LBUTTONUP, 6, 6);
  EXPECT_EQ(host.commands(g_t::pin_click_command), 2u) << "a disabled pin ignores the mouse";
}

TEST_F(pin_button_test, the_pointer_entering_sends_the_hover_command_once_per_entry_with_a_glow) {
  send(WM_MOUSEMOVE, 4, 4);
  EXPECT_TRUE(pin.hover);
  EXPECT_NE(pin.shadow, nullptr);
  // Still inside, so hover is already set and the count stays at 1 until a WM_MOUSELEAVE resets
  // it.
  send(WM_MOUSEMOVE, 8, 9);
  EXPECT_EQ(host.commands(g_t::pin_hover_command), 1u);
  ::SendMessageW(pin.hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(pin.hover);
  EXPECT_EQ(pin.shadow, nullptr);
  send(WM_MOUSEMOVE, 4, 4);
  EXPECT_EQ(host.commands(g_t::pin_hover_command), 2u);
}

TEST_F(pin_button_test, a_drag_over_the_pin_sends_hover_once_per_entry_and_never_a_drop_effect) {
  ASSERT_EQ(host.registered.size(), 1u);
  EXPECT_EQ(host.registered[0], pin.hwnd());
  IDropTarget* target = pin.drop_target.get();
  // Starts with effects allowed, so DROPEFFECT_NONE afterwards proves that the target wrote the
  // value. The later calls preset it for the same reason.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  POINTL at = {120, 120};
  // No data object is passed: the target has to answer without looking at what is dragged.
  EXPECT_EQ(target->DragEnter(nullptr, MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_TRUE(host.dragging);
  effect = DROPEFFECT_COPY;
  target->DragOver(MK_LBUTTON, at, &effect);
  target->DragOver(MK_LBUTTON, at, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  // One DragEnter and two DragOver calls make one command. After DragLeave the next DragEnter
  // counts as a new entry and makes it 2.
  EXPECT_EQ(host.commands(g_t::pin_hover_command), 1u);
  target->DragLeave();
  EXPECT_FALSE(host.dragging);
  effect = DROPEFFECT_LINK;
  target->DragEnter(nullptr, MK_LBUTTON, at, &effect);
  EXPECT_EQ(host.commands(g_t::pin_hover_command), 2u);
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->Drop(nullptr, 0, at, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_FALSE(host.dragging);
  // Dropping on the pin ends the drag state but doesn't act as a click.
  EXPECT_FALSE(pin.pinned);

  IUnknown* unknown = nullptr;
  EXPECT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(target));
  // Gives back the reference that the successful QueryInterface added.
  unknown->Release();
  // Any non-null start value will do; it shows that a refused QueryInterface clears the out
  // pointer.
  void* other = &other;
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
}

TEST_F(pin_button_test, at_144_dpi_the_icon_is_drawn_24_pixels_wide_in_the_middle) {
  pin.change_dpi(144);
  // 144 / 96 = 1.5, and 16 * 1.5 = 24.
  EXPECT_EQ(pin.size, 24);
  ::SetWindowPos(pin.hwnd(), nullptr, 10, 10, 48, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  // Centred in the 48 x 40 client area: left (48 - 24) / 2 = 12, top (40 - 24) / 2 = 8, then 24
  // more each way gives 36 and 32.
  RECT icon = pin.icon_rect();
  EXPECT_EQ(icon.left, 12);
  EXPECT_EQ(icon.top, 8);
  EXPECT_EQ(icon.right, 36);
  EXPECT_EQ(icon.bottom, 32);
  ::RedrawWindow(pin.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  t::capture_t shot = t::capture_window(pin.hwnd());
  // The fill is a vertical gradient: what differs from its row's first pixel is the icon.
  RECT drawn = {48, 40, 0, 0};
  // Grows the box around the differing pixels. It starts inside out (left 48, right 0), so if
  // nothing differs left stays greater than right and the first check below fails. Column 0 can
  // serve as the background because the icon starts at x = 12.
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.at(x, y) != shot.at(0, y)) {
        drawn.left = std::min<LONG>(drawn.left, x);
        drawn.top = std::min<LONG>(drawn.top, y);
        // One past the pixel, since a RECT's right and bottom are exclusive: a last pixel at x =
        // 35 gives 36.
        drawn.right = std::max<LONG>(drawn.right, x + 1);
        drawn.bottom = std::max<LONG>(drawn.bottom, y + 1);
      }
  EXPECT_LT(drawn.left, drawn.right) << "something is drawn";
  // Bounds rather than equality, because an image may leave transparent margins inside its
  // rectangle.
  EXPECT_GE(drawn.left, icon.left);
  EXPECT_GE(drawn.top, icon.top);
  EXPECT_LE(drawn.right, icon.right);
  EXPECT_LE(drawn.bottom, icon.bottom);
  EXPECT_GT(drawn.right - drawn.left, 12) << "the cell is scaled to the icon's size";
}

class splitter_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  splitter_test() {
    ::SetWindowPos(bar.hwnd(), nullptr, 200, 0, 4, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // A test may end in mid-drag, so the capture is released first. The glow windows are then
  // destroyed while mw still exists.
  ~splitter_test() override {
    ::ReleaseCapture();
    g_t::shadow_window_t::destroy_all(&mw);
  }
  // Puts the cursor at x in the frame's client coordinates.
  void cursor_at(int x) {
    POINT p = {x, 100};
    ::ClientToScreen(mw.frame.get(), &p);
    ::SetCursorPos(p.x, p.y);
  }
  // The coordinates are always (1, 1), yet the tests expect reports such as 202 or 150: the bar
  // takes its position from the cursor, so cursor_at() must come before the message.
  void send(UINT message) { ::SendMessageW(bar.hwnd(), message, 0, MAKELPARAM(1, 1)); }

  t::plain_main_window_t mw{0, {100, 100, 600, 500}};
  // Declared before bar, whose callback writes here, so it outlives the bar.
  std::vector<int> reports;
  g_t::v_splitter_t bar{&mw, L"v_splitter1_t", "create v_splitter1_t", [this](int x) { reports.push_back(x); }};
};

TEST_F(splitter_test, a_press_and_release_without_moving_reports_the_cursor_once) {
  cursor_at(202);
  send(WM_LBUTTONDOWN);
  EXPECT_TRUE(bar.dragging);
  // The press itself reports nothing; the single report of this test comes from the release.
  EXPECT_TRUE(reports.empty());
  send(WM_LBUTTONUP);
  // The frame's client x of the cursor, not the offset within the bar, which would be 2.
  EXPECT_EQ(reports, std::vector<int>{202});
  EXPECT_FALSE(bar.dragging);
  EXPECT_NE(::GetCapture(), bar.hwnd());
}

TEST_F(splitter_test, a_drag_reports_every_move_and_losing_the_capture_ends_it_without_a_report) {
  cursor_at(202);
  send(WM_LBUTTONDOWN);
  cursor_at(150);
  send(WM_MOUSEMOVE);
  cursor_at(120);
  send(WM_MOUSEMOVE);
  EXPECT_EQ(reports, (std::vector<int>{150, 120}));
  ::SetCapture(mw.frame.get());  // another window takes the capture
  // SetCapture sends WM_CAPTURECHANGED to the window that loses the capture before it returns, so
  // the drag is already over here.
  EXPECT_FALSE(bar.dragging);
  cursor_at(90);
  send(WM_MOUSEMOVE);
  send(WM_LBUTTONUP);
  // Neither the move to 90 nor the release adds a report once the drag has ended.
  EXPECT_EQ(reports, (std::vector<int>{150, 120}));
}

TEST_F(splitter_test, the_mouse_over_the_bar_lights_it_and_adds_a_glow_without_moving_anything) {
  ::RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // A pixel inside the 4 x 300 bar, halfway down. Its idle colour is sampled rather than written
  // out, so the test doesn't depend on the palette.
  uint32_t idle = t::capture_window(bar.hwnd()).at(1, 150);
  cursor_at(201);
  send(WM_MOUSEMOVE);
  EXPECT_TRUE(bar.hover);
  ASSERT_NE(bar.shadow, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar.shadow->hwnd()));
  ::RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_NE(t::capture_window(bar.hwnd()).at(1, 150), idle);
  EXPECT_TRUE(reports.empty());
  send(WM_MOUSELEAVE);
  EXPECT_FALSE(bar.hover);
  EXPECT_EQ(bar.shadow, nullptr);
  ::RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The glow and the lit colour both go: the pixel matches the idle sample exactly.
  EXPECT_EQ(t::capture_window(bar.hwnd()).at(1, 150), idle);
}

}  // namespace
