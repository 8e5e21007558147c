// The program-wide count of running transfers. Any thread.
#include "core/base/async_count.h"

namespace g_t {

std::atomic<LONG> async_count{0};

}  // namespace g_t
