// Checks that no exception of the test program's own code unwinds through the system's frames: a window
// procedure's exception that comes out of DispatchMessageW or SendMessageW has crossed user32, which the
// 32-bit build's unwinder cannot do (it ends in std::terminate there). Linked into every test program
// (velkin_test pulls in its anchor); the wrappers run on the calling thread.
#include <windows.h>

#include <exception>
#include <string>

#include "tests/support/import_guard.h"

// Referenced by the linker option that velkin_test gives every test program, so the archive member
// (and its static wrappers) is always linked.
extern "C" {
int velkin_system_frame_guard = 0;
}

namespace g_t::test {

namespace {

// Names the exception in flight, for the failure's text.
std::string what_escaped() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string("exception \"") + e.what() + "\"";
  } catch (...) {
    return "an exception";
  }
}

// Reports the exception that reached the wrapper and lets it go on, so the program behaves as it would
// on 64-bit Windows (where the unwind passes) and the test still fails.
[[noreturn]] void report_crossing(const char* function, UINT message, void* caller) {
  char number[16];
  ::wsprintfA(number, "0x%04X", message);
  report_broken_rule(function,
                     what_escaped() + " left the window procedure of message " + number +
                         " through the system's frames (catch it in the procedure: call_for_loop)",
                     caller);
  throw;
}

LRESULT WINAPI checked_dispatch_message(const MSG* msg);
LRESULT WINAPI checked_send_message(HWND window, UINT message, WPARAM wp, LPARAM lp);

import_wrapper_t<decltype(&::DispatchMessageW)> dispatch_message_import("user32.dll", "DispatchMessageW",
                                                                        &checked_dispatch_message);
import_wrapper_t<decltype(&::SendMessageW)> send_message_import("user32.dll", "SendMessageW", &checked_send_message);

LRESULT WINAPI checked_dispatch_message(const MSG* msg) {
  try {
    return dispatch_message_import.real(msg);
  } catch (...) {
    report_crossing("DispatchMessageW", msg ? msg->message : 0, __builtin_return_address(0));
  }
}

LRESULT WINAPI checked_send_message(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  try {
    return send_message_import.real(window, message, wp, lp);
  } catch (...) {
    report_crossing("SendMessageW", message, __builtin_return_address(0));
  }
}

}  // namespace

}  // namespace g_t::test
