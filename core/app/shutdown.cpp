// Registered shutdown steps of the main program. UI thread.
#include "core/app/shutdown.h"

#include <vector>

namespace g_t {

namespace {
std::vector<std::function<void()>>& steps() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void add_shutdown_step(std::function<void()> step) { steps().push_back(std::move(step)); }

void run_shutdown_steps() {
  for (auto& step : steps()) step();
}

}  // namespace g_t
