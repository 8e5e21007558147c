// How the plug-in host ends, driven by a test that acts as the main program: a late request, a
// crashed plug-in, a broken pipe, the main program going, and the requests that must not end it.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/handles.h"
#include "tests/helpers/plugin_host_support.h"
#include "tests/support/process.h"

namespace {

using namespace g_t::test;

std::string u32s(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values) out.append(reinterpret_cast<const char*>(&v), 4);
  return out;
}

// Data for the stand-in that sleeps before it decodes (0xFFFFFFFF: for ever).
std::string sleep_for(uint32_t ms) { return "HANG" + u32s({ms, 0}); }

void expect_ended_quietly(host_run_t& run, const char* what) {
  DWORD code = 99;
  EXPECT_TRUE(run.ended(30000, &code)) << what;
  EXPECT_EQ(code, 0u) << what;
}

TEST(plugin_host_end, a_request_that_outlasts_the_time_out_or_crashes_ends_the_host_without_a_reply) {
  struct case_t {
    const char* what;
    std::string data;
  };
  const case_t cases[] = {
      {"a plug-in that hangs past set_timeout 500", sleep_for(0xFFFFFFFF)},
      {"a plug-in that crashes", "CRSH" + u32s({0, 0})},
  };
  for (const case_t& c : cases) {
    host_run_t run("pe_late");
    run.install_plugins({L"hang.spi", L"crash.spi"});
    ASSERT_TRUE(run.start()) << c.what;
    run.set_timeout(500);
    ASSERT_TRUE(run.send(request_t(2).i32(0).ansi("x.any").block(c.data))) << c.what;
    int32_t reply = 0;
    EXPECT_FALSE(run.read_i32(reply)) << c.what << ": replied " << reply;
    expect_ended_quietly(run, c.what);
  }
}

TEST(plugin_host_end, no_request_has_a_deadline_before_the_first_set_timeout) {
  host_run_t run("pe_nodl");
  run.install_plugins({L"hang.spi"});
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.get_picture("x.hang", sleep_for(400)).ok);
  EXPECT_FALSE(run.ended(0));
}

TEST(plugin_host_end, the_configuration_dialog_may_stay_open_past_the_time_out) {
  host_run_t run("pe_dlg");
  run.install_plugins({L"hang.spi"});
  ASSERT_TRUE(run.start());
  run.set_timeout(300);
  ASSERT_TRUE(run.send(request_t(11).i32(0).i32(7).wide(L"HANG.spi")));  // its dialog stays open 1.5 s
  ASSERT_TRUE(run.send(request_t(1)));
  int32_t pong = -1;
  ASSERT_TRUE(run.read_i32(pong));
  EXPECT_EQ(pong, 0);
  EXPECT_EQ(count_of(run.plugin_log(L"hang.spi"), "ConfigurationDlg 7\r\nConfigurationDlg closed"), 1u);
}

TEST(plugin_host_end, unknown_codes_are_consumed_without_a_reply) {
  host_run_t run("pe_code");
  ASSERT_TRUE(run.start());
  run.set_timeout(5000);
  for (int32_t code : {13, 1000, -5}) ASSERT_TRUE(run.send(request_t(code)));
  std::vector<std::wstring> exts = run.get_exts(true);  // the first reply after them is this one's
  EXPECT_EQ(exts, std::vector<std::wstring>{L".zip"});
  EXPECT_FALSE(run.ended(0));
}

TEST(plugin_host_end, a_field_count_out_of_step_ends_the_host_like_a_broken_pipe) {
  struct case_t {
    const char* what;
    request_t request;
  };
  const case_t cases[] = {
      {"negative name count", request_t(2).i32(0).i32(-1)},
      {"name count past any name", request_t(2).i32(0).i32(0x7FFFFFF0)},
      {"negative data count", request_t(8).i32(0).ansi("a.png").i32(-20)},
      {"negative name list count", request_t(0).i32(-1)},
      {"data cut short by the pipe's end", request_t(2).i32(0).ansi("a.png").i32(100).bytes("abc", 3)},
  };
  for (const case_t& c : cases) {
    host_run_t run("pe_count");
    ASSERT_TRUE(run.start()) << c.what;
    ASSERT_TRUE(run.send(c.request)) << c.what;
    if (std::string(c.what).find("pipe") != std::string::npos) run.close_pipe();
    int32_t reply = 0;
    EXPECT_FALSE(run.read_i32(reply)) << c.what << ": replied " << reply;
    expect_ended_quietly(run, c.what);
  }
}

TEST(plugin_host_end, a_data_count_is_only_a_claim_memory_follows_the_bytes_that_arrive) {
  host_run_t run("pe_claim");
  ASSERT_TRUE(run.start());
  g_t::handle_t host(::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, run.process_id()));
  ASSERT_TRUE(host.valid());
  // A gigabyte of picture data announced, three bytes sent, then the main program goes.
  ASSERT_TRUE(run.send(request_t(2).i32(0).ansi("a.png").i32(1 << 30).bytes("abc", 3)));
  run.close_pipe();
  EXPECT_LT(peak_memory_until_exit(host.get(), 30000), size_t(256) << 20);
  expect_ended_quietly(run, "pipe closed during the data");
}

TEST(plugin_host_end, ends_when_its_pipe_breaks) {
  host_run_t run("pe_pipe");
  ASSERT_TRUE(run.start());
  run.close_pipe();
  expect_ended_quietly(run, "pipe closed");
}

// The main program's hidden application window, registered under the sandbox's name.
struct app_window_t {
  std::wstring cls;
  g_t::window_t window;
  explicit app_window_t(const std::wstring& app_name) : cls(app_name + L"_app_window_t") {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    ::RegisterClassW(&wc);
    window.reset(::CreateWindowExW(0, cls.c_str(), (app_name + L"_app_window").c_str(), WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, wc.hInstance, nullptr));
  }
  ~app_window_t() {
    window.reset();
    ::UnregisterClassW(cls.c_str(), ::GetModuleHandleW(nullptr));
  }
};

TEST(plugin_host_end, ends_when_the_main_program_s_window_and_mutex_are_gone) {
  struct case_t {
    const char* what;
    bool window, mutex;
    bool idle;  // gone while the host waits for a request, not between two
  };
  const case_t cases[] = {
      {"the window goes, idle", true, false, true},
      {"the mutex goes, idle", false, true, true},
      {"the mutex goes before a request", false, true, false},
  };
  for (const case_t& c : cases) {
    host_run_t run("pe_alive");
    auto window = c.window ? std::make_unique<app_window_t>(run.box.app_name()) : nullptr;
    ASSERT_TRUE(run.start(0, c.mutex)) << c.what;
    ASSERT_TRUE(run.send(request_t(1))) << c.what;
    int32_t pong = -1;
    ASSERT_TRUE(run.read_i32(pong)) << c.what;
    window.reset();
    run.release_mutex();
    if (!c.idle) {
      // Either the liveness thread or the check after the request ends it: the request may find the
      // pipe already gone, or get no reply or one; then the end.
      if (run.send(request_t(1))) run.read_i32(pong);
    }
    expect_ended_quietly(run, c.what);
  }
}

TEST(plugin_host_end, does_not_start_work_for_a_main_program_that_is_gone) {
  host_run_t run("pe_none");
  ASSERT_TRUE(run.start(0, false));
  int32_t reply = 0;
  EXPECT_TRUE(!run.send(request_t(1)) || !run.read_i32(reply));
  expect_ended_quietly(run, "no main program");
}

}  // namespace
