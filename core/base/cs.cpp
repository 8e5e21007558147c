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

bool cs_t::is_held() {
  // The owner field holds the owning thread's id; only the owner writes our own id into it.
  HANDLE owner = *static_cast<HANDLE volatile*>(&inst()->OwningThread);
  return owner == reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(::GetCurrentThreadId()));
}

}  // namespace g_t
