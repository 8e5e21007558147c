// Waiting for a handle while a single-threaded apartment's incoming calls go on. Any thread.
#include "core/threads/com_wait.h"

#include <objbase.h>

namespace g_t {

bool wait_dispatching_com(HANDLE handle, DWORD ms) {
  DWORD index = 0;
  const HRESULT hr = ::CoWaitForMultipleHandles(0, ms, 1, &handle, &index);
  if (hr == S_OK) return true;
  if (hr == RPC_S_CALLPENDING) return false;
  // A thread without COM may be refused the COM wait: it has no apartment to serve either.
  return ::WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
}

}  // namespace g_t
