// The window pattern: class named like the type, messages routed to on_message, main-window context,
// swallowed SC_KEYMENU, DPI scaling, start-up steps and a clean end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/prog.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/window.h"

namespace {

class sample_t : public g_t::toolkit_window_t {
 public:
  explicit sample_t(HWND parent) { create_child(L"sample_t", parent); }
  ~sample_t() override { destroy(); }

  void change_dpi(int new_dpi) override {
    toolkit_window_t::change_dpi(new_dpi);
    thickness = scale(16);
  }

  int thickness = 16;
  int wid_seen = -1;
  bool key_menu_seen = false;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_APP + 5) {
      wid_seen = g_wid;
      return 1234;
    }
    if (is_key_menu(message, wparam)) {
      key_menu_seen = true;
      return 0;
    }
    return default_message(message, wparam, lparam);
  }
};

struct recording_sink_t : g_t::prog_sink_t {
  std::vector<std::string> texts;
  void* add(const char* text) override {
    texts.push_back(text);
    return this;
  }
  void done(void*) override {}
};

class window_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_t::test::init_com(); }
  window_test() {
    parent.reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
  }
  g_t::window_t parent;
};

TEST_F(window_test, a_window_registers_its_type_name_and_starts_as_a_small_child) {
  sample_t first(parent.get()), second(parent.get());  // the second registration fails quietly
  for (sample_t* w : {&first, &second}) {
    wchar_t name[64] = {};
    ::GetClassNameW(w->hwnd(), name, 64);
    EXPECT_STREQ(name, L"sample_t");
    RECT rc;
    ::GetWindowRect(w->hwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 10);
    EXPECT_TRUE(::GetWindowLongW(w->hwnd(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(::GetParent(w->hwnd()), parent.get());
    EXPECT_NE(w->rt, nullptr);
  }
  WNDCLASSW wc = {};
  ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"sample_t", &wc));
  EXPECT_EQ(wc.hbrBackground, ::GetStockObject(NULL_BRUSH));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
}

TEST_F(window_test, messages_reach_on_message_with_the_main_window_index_set_for_their_time) {
  sample_t w(parent.get());
  g_wid = g_t::MAX_WINDOW;
  EXPECT_EQ(::SendMessageW(w.hwnd(), WM_APP + 5, 0, 0), 1234);
  EXPECT_EQ(w.wid_seen, g_t::MAX_WINDOW);
  w.wid = 3;
  g_wid = 7;
  EXPECT_EQ(::SendMessageW(w.hwnd(), WM_APP + 5, 0, 0), 1234);
  EXPECT_EQ(w.wid_seen, 3);
  EXPECT_EQ(g_wid, 7);  // restored afterwards
  g_wid = g_t::MAX_WINDOW;
}

TEST_F(window_test, alt_over_a_toolkit_window_never_reaches_the_system_menu) {
  sample_t w(parent.get());
  EXPECT_EQ(::SendMessageW(w.hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  EXPECT_TRUE(w.key_menu_seen);
}

TEST_F(window_test, change_dpi_scales_metrics_given_at_96_dpi_in_integers) {
  sample_t w(parent.get());
  struct {
    int dpi, thickness;
  } cases[] = {{96, 16}, {120, 20}, {144, 24}, {192, 32}, {108, 18}, {100, 16}};
  for (auto c : cases) {
    w.change_dpi(c.dpi);
    EXPECT_EQ(w.dpi, c.dpi);
    EXPECT_EQ(w.thickness, c.thickness) << c.dpi;
  }
}

TEST_F(window_test, construction_is_listed_step_by_step_while_a_splash_runs) {
  recording_sink_t sink;
  g_t::g_prog_sink = &sink;
  { sample_t w(parent.get()); }
  g_t::g_prog_sink = nullptr;
  std::vector<std::string> expected = {
      "::RegisterClass( &winc );",
      "TRACE(handle.reset( ::CreateWindowEx( 0, L\"sample_t\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, nullptr, "
      "::GetModuleHandle( nullptr ), nullptr ) ))",
      "::SetWindowSubclass( handle, subclass_proc, 1, (DWORD_PTR)this );",
  };
  EXPECT_EQ(sink.texts, expected);
}

TEST_F(window_test, the_window_ends_with_its_object) {
  HWND h;
  {
    sample_t w(parent.get());
    h = w.hwnd();
    EXPECT_TRUE(::IsWindow(h));
  }
  EXPECT_FALSE(::IsWindow(h));
  // Destroying the parent first takes the window along; the object then has nothing left to destroy.
  auto* w = new sample_t(parent.get());
  parent.reset();
  EXPECT_EQ(w->hwnd(), nullptr);
  delete w;
}

}  // namespace
