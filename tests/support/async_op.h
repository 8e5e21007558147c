// Async operations a test starts on its own thread and follows to their end. Test (UI) thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace g_t::test {

// Starts `body` as an async operation of kind 1 working for window `wid` and returns at its first wait.
// Its outcome: "running", then "done", "failed" or "cancelled" (the exception still ends the operation).
std::shared_ptr<std::string> start_async_op(int wid, std::function<void()> body);
// Starts it and runs the loop until it ends: its outcome, "running" when it still runs after 20 s.
std::string run_async_op(int wid, std::function<void()> body);

}  // namespace g_t::test
