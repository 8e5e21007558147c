// The shell-undo window: its off-screen tool window, the ExplorerBrowser on the desktop inside it, and
// the event sink. (Whether the shell then undoes an operation cannot be seen under Wine.)
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include "core/app/explorer_window.h"
#include "tests/support/process.h"

namespace {

using g_t::explorer_window_t;

TEST(explorer_window, is_an_off_screen_tool_window_hosting_a_browser_on_the_desktop) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  // The first call makes the window, which is why OLE is initialized ahead of it.
  explorer_window_t* w = explorer_window_t::inst();
  HWND h = w->handle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(::FindWindowW(L"velkin_player_explorer_window_t", L"velkin_player_explorer_window"), h);
  EXPECT_TRUE(::GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(::GetWindowLongPtrW(h, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(::IsWindowVisible(h));
  RECT r;
  ::GetWindowRect(h, &r);
  // The window is visible as far as Windows is concerned, so only its position keeps it out of the
  // user's sight.
  EXPECT_EQ(r.left, -10000);
  EXPECT_EQ(r.top, -10000);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 100);

  ASSERT_NE(w->browser_window, nullptr);
  EXPECT_TRUE(::IsChild(h, w->browser_window));
  // The view is reported through the event sink some time after the browser is made, so this
  // thread has to keep dispatching messages while it waits, for up to 5 seconds.
  EXPECT_TRUE(g_t::test::wait_until(5000, [&] {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    return w->events->view != nullptr;
  }));
  EXPECT_EQ(explorer_window_t::inst(), w);  // made once
}

TEST(explorer_window, the_event_sink_answers_its_own_interfaces_and_counts_references) {
  auto* sink = new explorer_window_t::ebe_t;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(sink->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IExplorerBrowserEvents*>(sink));
  EXPECT_EQ(sink->QueryInterface(IID_IExplorerBrowserEvents, &out), S_OK);
  // The sink starts with one reference and each of the two successful queries added one.
  EXPECT_EQ(sink->refs, 3);
  EXPECT_EQ(sink->QueryInterface(IID_IDropTarget, &out), E_NOINTERFACE);
  // The pointer still held the sink from the query before, so null here shows that a refused query
  // clears it.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(sink->QueryInterface(IID_IUnknown, nullptr), E_FAIL);
  // A made-up address: the sink may store it but must not call through it, not even to add a
  // reference.
  auto* view = reinterpret_cast<IShellView*>(0x1000);
  EXPECT_EQ(sink->OnViewCreated(view), S_OK);
  EXPECT_EQ(sink->view, view);
  EXPECT_EQ(sink->OnNavigationPending(nullptr), S_OK);
  EXPECT_EQ(sink->OnNavigationComplete(nullptr), S_OK);
  EXPECT_EQ(sink->OnNavigationFailed(nullptr), S_OK);
  // Counting down from 3 to 0 shows that the refused queries and the events took no reference. The
  // sink is not touched after the last release.
  EXPECT_EQ(sink->Release(), 2u);
  EXPECT_EQ(sink->Release(), 1u);
  EXPECT_EQ(sink->Release(), 0u);
}

}  // namespace
