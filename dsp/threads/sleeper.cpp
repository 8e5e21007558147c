// Sleeping until woken through the system's per-thread alert; any thread.
#include "dsp/threads/sleeper.h"

// The per-thread alert of the system (Windows 8 and later): a flag per thread that a wake sets and a
// sleep consumes, so a wake that comes before the sleep is not lost.
extern "C" LONG NTAPI NtWaitForAlertByThreadId(void* address, LARGE_INTEGER* timeout);
extern "C" LONG NTAPI NtAlertThreadByThreadId(HANDLE thread_id);

namespace g_t {

int64_t counter_now() {
  LARGE_INTEGER c;
  ::QueryPerformanceCounter(&c);
  return c.QuadPart;
}

double counter_frequency() {
  static const double f = [] {
    LARGE_INTEGER c;
    ::QueryPerformanceFrequency(&c);
    return static_cast<double>(c.QuadPart);
  }();
  return f;
}

bool spinning_helps() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return true;
  return (process & (process - 1)) != 0;
}

void sleeper_t::sleep_until_woken(DWORD ms) {
  LARGE_INTEGER timeout;
  timeout.QuadPart = -10000 * static_cast<LONGLONG>(ms);  // relative, in 100 ns units
  ::NtWaitForAlertByThreadId(&asleep_, ms == INFINITE ? nullptr : &timeout);
}

void sleeper_t::wake_thread(DWORD thread_id) {
  // A thread that has ended cannot be woken; nothing to do then.
  ::NtAlertThreadByThreadId(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(thread_id)));
}

}  // namespace g_t
