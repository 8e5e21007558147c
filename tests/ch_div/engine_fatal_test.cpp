// The engine in a process of its own: a chosen device that is missing, or that is there but refuses to
// open, leaves the engine stopped and the process running on, with no fatal report. Wine gives a loopback
// stream no capture service, which makes a loopback input such a refusal there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;

// Runs the engine probe with an output and an input name; returns its exit code and the text of its
// fatal report ("" when it ended without one).
std::string run_probe(const wchar_t* output, const wchar_t* input, DWORD& code) {
  sandbox_t box("chprobe");
  box.make_user_dir();
  std::wstring exe = box.install(L"ch_div_engine_probe.exe");
  process_t probe;
  EXPECT_TRUE(probe.start(exe, L"\"" + exe + L"\" \"" + output + L"\" \"" + input + L"\""));
  code = 0;
  for (int waited = 0; !probe.wait(0, &code); waited += 50) {
    // Its own report only: other tests' processes may show theirs at the same time.
    if (HWND box_window = g_t::test::wait_for_window(L"trace_abort", L"velkin player runtime error", 0, probe.id()))
      ::PostMessageW(box_window, WM_COMMAND, 1, 0);  // its "abort" button
    if (waited > 30000) {
      ADD_FAILURE() << "the probe did not end";
      return {};
    }
    ::Sleep(50);
  }
  return g_t::test::read_file_bytes(box.user_dir() + L"error.log");
}

TEST(engine_fatal, a_device_that_is_missing_or_refuses_to_open_leaves_the_engine_stopped_without_a_fatal_report) {
  struct case_t {
    const wchar_t* input;
    DWORD code;
  } cases[] = {
      {L"Line in: Monitor of velkin_stereo", 0},
      {L"Line in: nothing", 1},
      {L"Loopback: velkin_stereo", 1},
  };
  for (auto& k : cases) {
    DWORD code = 0;
    std::string log = run_probe(L"Wasapi: velkin_7_1", k.input, code);
    EXPECT_EQ(code, k.code) << std::string(k.input, k.input + wcslen(k.input));
    EXPECT_EQ(log, "");
  }
}

}  // namespace
