// The window pattern: class named like the type, messages routed to on_message, main-window context,
// swallowed SC_KEYMENU, DPI scaling, start-up steps and a clean end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/prog.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/window.h"

namespace {

// Small window types record what reaches them, so the tests can follow a message from the
// toolkit's subclass to on_message, on to default_message and finally to the class's own window
// procedure. sample_t notes the main window index in force during a message and a DPI-scaled
// metric; plain_t puts a recording procedure at the end of the chain. Both destroy their window in
// their own destructor, while their overrides can still be called. g_wid and g_prog_sink are
// global, so tests that set them must put them back.
class sample_t : public g_t::toolkit_window_t {
 public:
  explicit sample_t(HWND parent) { create_child(L"sample_t", parent); }
  ~sample_t() override { destroy(); }

  void change_dpi(int new_dpi) override {
    // The base class goes first: it stores the new DPI that scale then works with.
    toolkit_window_t::change_dpi(new_dpi);
    // Scaled from the literal 16 and not from the current value, so repeated changes don't add up
    // rounding errors.
    thickness = scale(16);
  }

  int thickness = 16;
  int wid_seen = -1;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_APP + 5) {
      // Copied during the call, since the index is put back once the message is done.
      wid_seen = g_wid;
      return 1234;
    }
    return default_message(message, wparam, lparam);
  }
};

// The system commands that reached the default processing, seen by the class's window procedure (the
// last stop behind the toolkit's subclass).
std::vector<WPARAM> g_default_commands;
// Everything but WM_SYSCOMMAND must go on to DefWindowProcW; creating a window fails if
// WM_NCCREATE isn't answered with TRUE.
LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SYSCOMMAND) {
    g_default_commands.push_back(wparam);
    return 0;  // nothing of the system's own handling is needed to see that it was reached
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// A toolkit window that leaves every message to the toolkit's own handling.
class plain_t : public g_t::toolkit_window_t {
 public:
  plain_t(HWND parent, bool swallows) {
    // Set before the window exists, so it holds from the first message on.
    swallows_key_menu = swallows;
    g_t::window_class_t options;
    options.proc = recording_proc;
    create_child(L"key_menu_probe_t", parent, options);
  }
  ~plain_t() override { destroy(); }
};

struct recording_sink_t : g_t::prog_sink_t {
  std::vector<std::string> texts;
  void* add(const char* text) override {
    // Stored as a std::string, so the record doesn't depend on how long the caller's text lives.
    texts.push_back(text);
    return this;
  }
  void done(void*) override {}
};

class window_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_t::test::init_com(); }
  // Each test gets its own parent, a popup without WS_VISIBLE that never appears, so a test may
  // destroy it.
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
  // Windows looks a class up by module and name, so the query needs the module the class was
  // registered for.
  ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"sample_t", &wc));
  // With the null brush the system paints no background before the window draws itself.
  EXPECT_EQ(wc.hbrBackground, ::GetStockObject(NULL_BRUSH));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
}

TEST_F(window_test, messages_reach_on_message_with_the_main_window_index_set_for_their_time) {
  sample_t w(parent.get());
  g_wid = g_t::MAX_WINDOW;
  EXPECT_EQ(::SendMessageW(w.hwnd(), WM_APP + 5, 0, 0), 1234);
  EXPECT_EQ(w.wid_seen, g_t::MAX_WINDOW);
  // Owner 3 and caller 7 differ, so the test can tell the window's own index from the one that
  // happened to be set.
  w.wid = 3;
  g_wid = 7;
  EXPECT_EQ(::SendMessageW(w.hwnd(), WM_APP + 5, 0, 0), 1234);
  EXPECT_EQ(w.wid_seen, 3);
  EXPECT_EQ(g_wid, 7);  // restored afterwards
  // Puts the global back to no main window for the tests that follow.
  g_wid = g_t::MAX_WINDOW;
}

TEST_F(window_test, alt_or_f10_over_a_toolkit_window_never_reaches_the_system_menu) {
  // The system uses the low four bits of a system command itself, so a comparison has to mask
  // them: 0xF102 & 0xFFF0 is 0xF100, SC_KEYMENU.
  struct case_t {
    const char* what;
    bool swallows;
    WPARAM command;
    LPARAM key;
    bool reaches_default;
  } cases[] = {
      {"Alt or F10 alone", true, SC_KEYMENU, 0, false},
      {"Alt with a letter", true, SC_KEYMENU, 'f', false},
      {"Alt, low bits set by the system", true, SC_KEYMENU | 2, 0, false},
      {"the system menu by mouse", true, SC_MOUSEMENU, 0, true},
      {"a type that keeps the default", false, SC_KEYMENU, 0, true},
  };
  for (const auto& c : cases) {
    plain_t w(parent.get(), c.swallows);
    // Cleared after construction, so only the command sent below is counted.
    g_default_commands.clear();
    // The result is 0 on both paths, because recording_proc returns 0 too; only the recorded list
    // tells them apart.
    EXPECT_EQ(::SendMessageW(w.hwnd(), WM_SYSCOMMAND, c.command, c.key), 0) << c.what;
    EXPECT_EQ(g_default_commands.size(), c.reaches_default ? 1u : 0u) << c.what;
  }
}

TEST_F(window_test, change_dpi_scales_metrics_given_at_96_dpi_in_integers) {
  sample_t w(parent.get());
  // 16 * dpi / 96 with the fraction dropped: 120 gives 20, and 100 gives 16.67, cut to 16. The
  // later rows go down again, which would expose scaling from the previous value.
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
  // The window is already gone here, so any step listed by its destruction would also be in the
  // record and break the exact comparison.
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
  // Kept outside the block, because the object can't be asked for its handle once it is gone.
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
  // The object must forget the handle when the system destroys its window. Windows can reuse
  // handle values, so a stale one could make the later delete hit a different window.
  EXPECT_EQ(w->hwnd(), nullptr);
  delete w;
}

}  // namespace
