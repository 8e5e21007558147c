// The import guard every test program carries: an exception that leaves a window procedure through
// DispatchMessageW or SendMessageW fails the test (and still reaches the caller); a procedure that keeps
// its failure to itself passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <stdexcept>

namespace {

constexpr UINT msg_throw = WM_APP + 1;       // the procedure throws
constexpr UINT msg_contained = WM_APP + 2;   // the procedure throws and catches inside itself

LRESULT CALLBACK raw_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msg_throw) throw std::runtime_error("handler failed");
  if (msg == msg_contained) {
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::exception&) {
      return 7;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

struct way_t {
  const char* function;
  std::function<LRESULT(HWND, UINT)> deliver;
};

const way_t ways[] = {
    {"SendMessageW", [](HWND w, UINT m) { return ::SendMessageW(w, m, 0, 0); }},
    {"DispatchMessageW",
     [](HWND w, UINT m) {
       ::PostMessageW(w, m, 0, 0);
       MSG msg;
       if (!::PeekMessageW(&msg, w, m, m, PM_REMOVE)) return LRESULT{-1};
       return ::DispatchMessageW(&msg);
     }},
};

class system_frame_guard : public ::testing::Test {
 protected:
  HWND window = nullptr;
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = raw_proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"system_frame_guard_test";
    ::RegisterClassW(&wc);
    window = ::CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override { ::DestroyWindow(window); }
};

TEST_F(system_frame_guard, an_exception_that_leaves_a_window_procedure_fails_the_test_and_goes_on) {
  for (const way_t& way : ways) {
    SCOPED_TRACE(way.function);
    bool reached_caller = false;
    EXPECT_NONFATAL_FAILURE(
        {
          try {
            way.deliver(window, msg_throw);
          } catch (const std::runtime_error&) {
            reached_caller = true;
          }
        },
        "\"handler failed\" left the window procedure");
    EXPECT_TRUE(reached_caller);
  }
}

TEST_F(system_frame_guard, a_procedure_that_catches_its_own_failure_passes) {
  for (const way_t& way : ways) {
    SCOPED_TRACE(way.function);
    EXPECT_EQ(way.deliver(window, msg_contained), 7);
  }
}

}  // namespace
