// The program-wide critical section; deleted by its holder's destructor at process exit.
#include "core/base/cs.h"

namespace g_t {
namespace {
struct section_holder_t {
  CRITICAL_SECTION cs;
  section_holder_t() { ::InitializeCriticalSection(&cs); }
  ~section_holder_t() { ::DeleteCriticalSection(&cs); }
};
}  // namespace

CRITICAL_SECTION* cs_t::inst() {
  static section_holder_t holder;  // thread-safe first-use construction
  return &holder.cs;
}

}  // namespace g_t
