// Start-up progress step hooks, filled by the splash and the spare-window build.
#include "core/base/prog.h"

namespace g_t {
prog_sink_t* g_prog_sink = nullptr;
void (*g_prog_yield)() = nullptr;
}  // namespace g_t
