// Parallel for: one function object run on several threads at once; called from any thread.
#pragma once
#include <functional>

namespace g_t {

struct para_t {
  static para_t& inst();
  para_t();

  // Runs `fn` n times at once (n <= 0: `count` times): n - 1 copies on the pool and once on the calling
  // thread, then waits for every pool run. The body divides the work itself, through state its copies
  // share. Pool runs are waited for also when the calling thread's run throws.
  void run(std::function<void()> fn, int n = 0);

  int count;  // processors of the machine, 1 to 16
};

}  // namespace g_t
