// Shared fixture of the async-operation tests: an event log, gates for blocking calls, a message pump
// with a time limit and posted script actions. UI (test) thread.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/app/app_window.h"
#include "core/async/message_loop.h"

namespace g_t::test {

inline std::string utf8(const wchar_t* w) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

// A manual-reset event a blocking call waits on (at most 20 s, so a broken test cannot hang).
struct gate_t {
  gate_t() : event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~gate_t() { ::CloseHandle(event); }
  void open() { ::SetEvent(event); }
  std::function<void()> wait() {
    HANDLE e = event;
    return [e] { ::WaitForSingleObject(e, 20000); };
  }
  HANDLE event;
};

class async_test_t : public ::testing::Test {
 protected:
  std::vector<std::string> events;

  void SetUp() override {
    app_window_t::inst();  // the scheduler's window belongs to this thread
    set_loop_failure_notice([this](const wchar_t* key) {
      log("notice " + utf8(key) + " w" + std::to_string(g_wid));
    });
  }
  void TearDown() override {
    // Every operation of the test must have ended.
    EXPECT_TRUE(run_until([] { return !any_in_use(); }));
    set_loop_failure_notice([](const wchar_t*) {});
    set_progress_link(nullptr);
  }

  void log(const std::string& e) { events.push_back(e); }
  bool logged(const std::string& e) const {
    for (const auto& x : events)
      if (x == e) return true;
    return false;
  }

  static bool any_in_use() {
    for (size_t i = 0; i < fiber_count(); ++i)
      if (fiber_at(i)->in_use) return true;
    return false;
  }

  // Runs the UI thread's loop until `done` holds (checked every 10 ms too); false after 15 s.
  static bool run_until(const std::function<bool()>& done) {
    if (done()) return true;
    DWORD start = ::GetTickCount();
    UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
    bool timed_out = false;
    message_loop([&] {
      if (done()) return true;
      timed_out = ::GetTickCount() - start > 15000;
      return timed_out;
    });
    ::KillTimer(nullptr, timer);
    return !timed_out;
  }

  // Runs `action` when the UI thread's loop next handles messages.
  static void post_action(std::function<void()> action) {
    static HWND target = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP + 7) {
          auto* a = reinterpret_cast<std::function<void()>*>(l);
          (*a)();
          delete a;
          return 0;
        }
        return ::DefWindowProcW(h, m, w, l);
      };
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"async_test_actions";
      ::RegisterClassW(&wc);
      return ::CreateWindowW(L"async_test_actions", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }();
    ::PostMessageW(target, WM_APP + 7, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(action))));
  }
};

}  // namespace g_t::test
