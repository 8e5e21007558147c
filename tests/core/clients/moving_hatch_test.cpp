// The overlay client against a stand-in overlay with the overlay's fixed control window: the version
// test, what the client sends and when, the mouse hook under real input, and the watchdog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "core/app/app_window.h"
#include "core/clients/moving_hatch.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::moving_hatch_t;
using g_t::test::process_t;

bool g_transparent = true;
bool transparent() { return g_transparent; }
moving_hatch_t::version_t g_version = {10, 0, 19045};
moving_hatch_t::version_t version() { return g_version; }

// Handles the calling thread's messages until `done` holds (at most 20 s).
bool pump_until(const std::function<bool()>& done) {
  DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    if (done()) return true;
    if (::GetTickCount() - start > 20000) return false;
    ::Sleep(5);
  }
}

// A window of the UI thread: counts its mouse messages, starts a drag through the client when the
// primary button goes down on it (as a caption does), and answers the overlay's two messages.
struct test_window_t {
  static moving_hatch_t* client;
  HWND hwnd = nullptr;
  bool drags = false;  // the button going down starts a drag
  bool drag_taken = false;
  int lbutton_down = 0, lbutton_up = 0, rbutton = 0;

  test_window_t(RECT place, DWORD ex_style = 0) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"moving_hatch_test_window_t";
    ::RegisterClassW(&wc);
    // Shown without activation: nothing here needs the focus.
    hwnd = ::CreateWindowExW(ex_style | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  ~test_window_t() { ::DestroyWindow(hwnd); }

  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<test_window_t*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (self) {
      switch (m) {
        case WM_LBUTTONDOWN:
          ++self->lbutton_down;
          if (self->drags) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            self->drag_taken = client->start_move(w, &cursor);
          }
          return 0;
        case WM_LBUTTONUP: ++self->lbutton_up; return 0;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: ++self->rbutton; return 0;
        case g_t::overlay_drag_taken_message: client->start_hook(w); return 0;
        case g_t::overlay_drag_ended_message: client->end_move(w); return 0;
      }
    }
    return ::DefWindowProcW(w, m, wp, lp);
  }
};
moving_hatch_t* test_window_t::client = nullptr;

// The stand-in overlay in a sandbox, logging to a file there; it ends with the test program.
struct overlay_t {
  g_t::test::sandbox_t box{"overlay"};
  process_t process;
  std::wstring log = box.dir() + L"overlay.log";
  HWND control = nullptr;

  bool start(bool take, bool park = true) {
    std::wstring exe = box.install(L"moving_hatch_stand_in.exe");
    std::wstring cmd = L"\"" + exe + L"\"" + (take ? L"" : L" refuse") + (park ? L"" : L" stay") + L" \"log=" + log + L"\" parent=" +
                       std::to_wstring(::GetCurrentProcessId());
    if (!process.start(exe, cmd)) return false;
    control = g_t::test::wait_for_window(L"velkin_player_moving_hatch_t", L"velkin_player_moving_hatch", 20000,
                                         process.id());
    return control != nullptr;
  }
  // What the overlay logged: "<message - WM_APP> <wParam> <lParam>" lines (after its "start").
  std::string messages() const {
    std::string all = g_t::test::read_file_bytes(log);
    size_t start = all.find("start\r\n");
    return start == std::string::npos ? all : all.substr(start + 7);
  }
  static std::string line(UINT offset, HWND window, DWORD lparam) {
    char text[128];
    std::snprintf(text, sizeof text, "%u %llx %08lx\r\n", offset,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), static_cast<unsigned long>(lparam));
    return text;
  }
  ~overlay_t() {
    process.kill();
    process.wait(10000);
  }
};

// A client of the test's own: the version and setting as the test sets them.
std::unique_ptr<moving_hatch_t> make_client(const std::wstring& overlay_path = L"") {
  moving_hatch_t::options_t o;
  o.overlay_path = overlay_path.empty() ? L"C:\\no\\such\\overlay.exe" : overlay_path;
  o.version = version;
  o.transparent = transparent;
  auto client = std::make_unique<moving_hatch_t>(o);
  test_window_t::client = client.get();
  return client;
}

// Handles the thread's messages until no mouse input waits in its queue any more.
bool pump_input() {
  return pump_until([] { return HIWORD(::GetQueueStatus(QS_MOUSE)) == 0; });
}

// A button going down or up where the cursor is.
void click(DWORD flags) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  ::SendInput(1, &in, sizeof in);
}

TEST(moving_hatch, the_overlay_needs_windows_10_build_19041_or_later) {
  struct case_t {
    moving_hatch_t::version_t version;
    bool supported;
  };
  const case_t cases[] = {
      {{10, 0, 19045}, true}, {{10, 0, 19041}, true}, {{11, 0, 0}, true},
      {{10, 0, 19040}, false}, {{10, 0, 18363}, false}, {{6, 3, 9600}, false},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(moving_hatch_t::is_supported(c.version), c.supported)
        << c.version.major << "." << c.version.minor << "." << c.version.build;
}

TEST(moving_hatch, the_overlay_is_started_on_build_19045_but_not_on_18363) {
  g_t::test::sandbox_t box("overlay_start");
  std::wstring exe = box.install(L"moving_hatch_stand_in.exe");
  g_version = {10, 0, 18363};
  auto refused = make_client(exe);
  EXPECT_FALSE(refused->start_process());
  EXPECT_EQ(g_t::find_overlay_control_window(), nullptr);
  refused.reset();

  g_version = {10, 0, 19045};
  auto client = make_client(exe);  // starts it on construction
  HWND control = g_t::test::wait_for_window(L"velkin_player_moving_hatch_t", L"velkin_player_moving_hatch", 20000);
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(client->start_process());  // one overlay at a time
  DWORD pid = 0;
  ::GetWindowThreadProcessId(control, &pid);
  ::PostMessageW(control, WM_CLOSE, 0, 0);
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h) {
    EXPECT_EQ(::WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    ::CloseHandle(h);
  }
}

TEST(moving_hatch, with_translucent_moving_off_attach_and_start_move_do_nothing_and_detach_still_tells_the_overlay) {
  overlay_t overlay;
  ASSERT_TRUE(overlay.start(true));
  g_transparent = false;
  auto client = make_client();
  test_window_t w({100, 100, 300, 250});
  client->attach(w.hwnd);
  EXPECT_EQ(client->find_idx(w.hwnd), -1);
  POINT cursor = {150, 150};
  EXPECT_FALSE(client->start_move(w.hwnd, &cursor));
  client->on_size(w.hwnd);
  client->detach(w.hwnd);
  g_transparent = true;
  // Sent messages are handled before SendMessage returns: the log is complete.
  EXPECT_EQ(overlay.messages(), overlay_t::line(1, w.hwnd, 0));
}

TEST(moving_hatch, the_cursor_travels_as_two_16_bit_twos_complement_halves) {
  struct case_t {
    POINT cursor;
    DWORD lparam;
  };
  const case_t cases[] = {{{-5, -7}, 0xFFF9FFFB}, {{100, 200}, 0x00C80064}, {{-1, 0}, 0x0000FFFF}};
  overlay_t overlay;
  ASSERT_TRUE(overlay.start(false));  // refuses every drag
  auto client = make_client();
  test_window_t w({100, 100, 300, 250});
  client->attach(w.hwnd);
  std::string expected = overlay_t::line(0, w.hwnd, 0);
  for (const case_t& c : cases) {
    EXPECT_FALSE(client->start_move(w.hwnd, &c.cursor));
    expected += overlay_t::line(2, w.hwnd, c.lparam);
    // A refused drag is the system's: nothing is left moving for the watchdog.
    EXPECT_FALSE(client->windows[0]->moving);
    EXPECT_FALSE(client->is_moving_hatch());
  }
  EXPECT_EQ(overlay.messages(), expected);
  client->detach(w.hwnd);
  EXPECT_EQ(client->find_idx(w.hwnd), -1);
}

TEST(moving_hatch, a_taken_drag_swallows_the_ui_threads_clicks_until_the_button_is_up) {
  overlay_t overlay;
  ASSERT_TRUE(overlay.start(true, false));  // the window stays under the cursor for the test's input
  auto client = make_client();
  test_window_t w({100, 100, 300, 250});
  w.drags = true;
  client->attach(w.hwnd);
  ::SetCursorPos(200, 170);
  ASSERT_TRUE(pump_input());

  click(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(pump_until([&] { return w.lbutton_down == 1; }));
  EXPECT_TRUE(w.drag_taken);
  EXPECT_TRUE(client->is_moving_hatch());
  w.drags = false;

  // While the overlay holds the drag: a right click and the release are swallowed.
  click(MOUSEEVENTF_RIGHTDOWN);
  ASSERT_TRUE(pump_input());
  click(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(pump_input());
  EXPECT_TRUE(client->is_moving_hatch());  // the primary button is still down
  click(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(pump_until([&] { return !client->is_moving_hatch(); }));
  EXPECT_EQ(w.rbutton, 0);
  EXPECT_EQ(w.lbutton_up, 0);
  EXPECT_TRUE(client->windows[0]->moving);  // until the overlay says the drag has ended

  // The button is up: the next click is the window's again.
  click(MOUSEEVENTF_LEFTDOWN);
  click(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(pump_until([&] { return w.lbutton_up == 1; }));
  EXPECT_EQ(w.lbutton_down, 2);

  // WM_APP+1234 from the overlay: the window is idle.
  ::PostMessageW(overlay.control, WM_APP + 100, reinterpret_cast<WPARAM>(w.hwnd), 0);
  ASSERT_TRUE(pump_until([&] { return !client->windows[0]->moving; }));
  EXPECT_FALSE(client->windows[0]->hooked);
  client->detach(w.hwnd);
}

TEST(moving_hatch, the_watchdog_puts_a_window_back_when_the_overlay_dies_mid_drag) {
  overlay_t overlay;
  ASSERT_TRUE(overlay.start(true));
  auto client = make_client();
  test_window_t w({150, 160, 350, 310}, WS_EX_TOPMOST);
  client->attach(w.hwnd);
  POINT cursor = {200, 200};
  ASSERT_TRUE(client->start_move(w.hwnd, &cursor));
  RECT parked;
  ::GetWindowRect(w.hwnd, &parked);
  EXPECT_EQ(parked.left, -20000);  // the overlay parked it off screen

  // With the overlay alive the watchdog leaves the drag alone.
  client->on_timer(g_t::app_window_t::find_overlay_window, g_t::app_window_t::restore_window);
  EXPECT_TRUE(client->windows[0]->moving);

  overlay.process.kill();
  ASSERT_TRUE(overlay.process.wait(10000));
  client->on_timer(g_t::app_window_t::find_overlay_window, g_t::app_window_t::restore_window);
  RECT back;
  ::GetWindowRect(w.hwnd, &back);
  EXPECT_EQ(back.left, 150);
  EXPECT_EQ(back.top, 160);
  EXPECT_EQ(back.right - back.left, 200);  // its size is left alone
  EXPECT_TRUE(::GetWindowLongPtrW(w.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(client->windows[0]->moving);
  EXPECT_FALSE(client->windows[0]->hooked);
  EXPECT_FALSE(client->is_moving_hatch());
}

}  // namespace
