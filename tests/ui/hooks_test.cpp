// Message hooks see the UI thread's messages first, in attachment order, and survive changes mid-walk.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/async/message_hook.h"

namespace {

using g_t::message_hook_mgr_t;

std::string seen;  // names of the hooks called, in order

struct named_hook_t final : g_t::message_hook_t {
  explicit named_hook_t(char name, std::function<void(MSG*)> act = nullptr) : name(name), act(std::move(act)) {}
  // The name is logged before act runs, so when act starts a nested walk, those letters follow
  // this hook's own. The message is copied because the caller's MSG may be gone by the time a test
  // looks at it.
  void message_hook(MSG* msg) override {
    seen += name;
    last = *msg;
    if (act) act(msg);
  }
  char name;
  std::function<void(MSG*)> act;
  MSG last = {};
};

class hooks_test : public ::testing::Test {
 protected:
  void SetUp() override { seen.clear(); }
  void TearDown() override {
    for (auto* h : attached) mgr->detach(h);
  }
  void attach(named_hook_t* h) {
    mgr->attach(h);
    attached.push_back(h);
  }
  // Calls dispatch directly with a key-down, without the message queue, and returns the letters of
  // this walk alone.
  std::string offer() {
    seen.clear();
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    mgr->dispatch(&msg);
    return seen;
  }
  // Shared by the tests, so attached hooks and the handled flag carry over unless they are undone.
  message_hook_mgr_t* mgr = message_hook_mgr_t::inst();
  std::vector<named_hook_t*> attached;  // detached at the end, however often attached
};

TEST_F(hooks_test, without_hooks_the_message_is_not_handled) {
  // Set beforehand to show that dispatch clears the flag even when there is no hook to call.
  mgr->handled = true;
  EXPECT_EQ(offer(), "");
  EXPECT_FALSE(mgr->handled);
}

TEST_F(hooks_test, hooks_are_offered_the_message_in_attachment_order_until_one_handles_it) {
  named_hook_t a('a'), b('b', [](MSG*) { message_hook_mgr_t::inst()->handled = true; }), c('c');
  attach(&a);
  attach(&b);
  attach(&c);
  // b sets handled, which ends the walk before c.
  EXPECT_EQ(offer(), "ab");
  EXPECT_TRUE(mgr->handled);
  mgr->detach(&b);
  EXPECT_EQ(offer(), "ac");
  EXPECT_FALSE(mgr->handled);
}

TEST_F(hooks_test, detach_removes_only_the_first_equal_entry_and_ignores_unknown_hooks) {
  named_hook_t a('a'), b('b'), stranger('x');
  attach(&a);
  attach(&b);
  attach(&a);
  mgr->detach(&stranger);
  EXPECT_EQ(offer(), "aba");
  // The list is a, b, a. Removing the first a leaves b, a, hence "ba".
  mgr->detach(&a);
  EXPECT_EQ(offer(), "ba");
}

TEST_F(hooks_test, changes_during_a_walk_skip_no_remaining_hook_and_call_no_removed_one) {
  struct {
    const char* what;
    int actor;     // index of the hook that acts when called
    int detach;    // index it detaches, or -1
    bool append;   // whether it attaches the spare hook
    // Letters of the walk in which the actor makes its change; second_walk is the next one, with
    // the list as the change left it.
    const char* first_walk;
    const char* second_walk;
  } cases[] = {
      {"a hook detaching itself", 1, 1, false, "abcd", "acd"},
      {"a hook detaching an earlier one", 2, 0, false, "abcd", "bcd"},
      {"a hook detaching a later one", 1, 2, false, "abd", "abd"},
      {"a hook detaching the last one", 0, 3, false, "abc", "abc"},
      {"a hook attaching another", 1, -1, true, "abcds", "abcds"},
  };
  // Take the second row: c detaches a while the walk stands at c. The list shrinks to b, c, d and
  // c moves from index 2 to 1, so a walk that kept its old index would miss d. Both "abcd" now and
  // "bcd" next time must hold. In the last row the spare, appended in mid-walk, is still reached
  // by that same walk.
  for (auto& c : cases) {
    seen.clear();
    named_hook_t spare('s');
    std::vector<named_hook_t*> hooks;
    for (char n : std::string("abcd")) hooks.push_back(new named_hook_t(n));
    bool acted = false;
    hooks[c.actor]->act = [&](MSG*) {
      // The change is made once, in the first walk; otherwise the attaching row would add the
      // spare again in the second.
      if (acted) return;
      acted = true;
      if (c.detach >= 0) mgr->detach(hooks[c.detach]);
      if (c.append) mgr->attach(&spare);
    };
    // Goes to the manager directly, not through the fixture's attach(), because these hooks are
    // deleted at the end of each round and mustn't stay in its list.
    for (auto* h : hooks) mgr->attach(h);
    EXPECT_EQ(offer(), c.first_walk) << c.what;
    EXPECT_EQ(offer(), c.second_walk) << c.what;
    // One of them may already have been detached by its case; detaching an unknown hook changes
    // nothing.
    for (auto* h : hooks) mgr->detach(h);
    mgr->detach(&spare);
    mgr->detach(&spare);
    for (auto* h : hooks) delete h;
  }
}

TEST_F(hooks_test, a_nested_walk_keeps_the_outer_walk_in_place) {
  named_hook_t b('b'), c('c');
  named_hook_t a('a', [&](MSG* msg) {
    // The inner message is a key-up, so this hook would start no further walk for it.
    if (msg->message != WM_KEYDOWN) return;
    MSG inner = {};
    inner.message = WM_KEYUP;
    mgr->detach(&a);  // a modal loop inside a hook, which closes its owner
    mgr->dispatch(&inner);
  });
  attach(&a);
  attach(&b);
  attach(&c);
  // a is logged and detaches itself, the inner walk adds "bc", and the outer walk then goes on
  // with b and c: "a" + "bc" + "bc".
  EXPECT_EQ(offer(), "abcbc");
}

TEST_F(hooks_test, made_up_mouse_moves_reach_every_hook_in_client_coordinates) {
  HWND w = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 900, 700, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // a marks the message as handled, yet b is expected too: unlike dispatch, send_mouse_move
  // doesn't stop there.
  named_hook_t a('a', [](MSG*) { message_hook_mgr_t::inst()->handled = true; }), b('b');
  attach(&a);
  attach(&b);
  POINT origin = {0, 0};
  ::ClientToScreen(w, &origin);
  ::SetCursorPos(origin.x + 7, origin.y + 5);
  mgr->send_mouse_move(w);
  EXPECT_EQ(seen, "ab");
  EXPECT_EQ(b.last.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(b.last.hwnd, w);
  EXPECT_EQ(b.last.wParam, 0u);
  // The cursor was put 7 right of and 5 below the client origin, so the hook sees client
  // coordinates, not screen ones.
  EXPECT_EQ(b.last.lParam, MAKELPARAM(7, 5));
  ::SetCursorPos(origin.x, origin.y);
  mgr->send_mouse_move(w);
  EXPECT_EQ(b.last.lParam, 0);
  ::DestroyWindow(w);
}

// The loop shape every message loop of the UI thread follows.
int window_saw = 0;
// Counts the WM_APP messages that get as far as the window, past the hooks.
LRESULT CALLBACK counting_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) ++window_saw;
  return ::DefWindowProcW(w, m, wp, lp);
}

TEST_F(hooks_test, a_handled_message_is_neither_translated_nor_dispatched) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = counting_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"hooks_test_target_t";
  ::RegisterClassW(&wc);
  HWND w = ::CreateWindowExW(0, L"hooks_test_target_t", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  int consume = 1;
  // Consumes the first posted message (wParam 1) and lets the second (wParam 0) through.
  named_hook_t a('a', [&](MSG* msg) {
    if (msg->message == WM_APP && msg->wParam == 1) message_hook_mgr_t::inst()->handled = true;
  });
  attach(&a);
  ::PostMessageW(w, WM_APP, consume, 0);
  ::PostMessageW(w, WM_APP, 0, 0);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    mgr->dispatch(&msg);
    // Skips translation and dispatch for this message. The next dispatch call resets handled, so
    // the message after it is judged afresh.
    if (mgr->handled) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Two were posted and one was consumed by the hook.
  EXPECT_EQ(window_saw, 1);
  ::DestroyWindow(w);
}

}  // namespace
