// The single-instance mutex's outcomes. UI thread.
#include "core/app/instance_mutex.h"

#include "core/base/prog.h"
#include "core/base/trace.h"

namespace g_t {

mutex_answer_t create_instance_mutex(const wchar_t* name) {
  mutex_answer_t answer = {nullptr, 0};
  // The error is read inside the step: what the step's end does may change it.
  PROG(answer.handle = ::CreateMutexW(nullptr, TRUE, name); answer.error = ::GetLastError());
  return answer;
}

instance_claim_t claim_instance(const wchar_t* name, create_mutex_t create, HANDLE* held) {
  TRACE_ENTER();
  *held = nullptr;
  const mutex_answer_t answer = create(name);
  HANDLE mutex = answer.handle;
  // "Global\" names are one per machine: an instance that another user started holds the mutex with
  // that user's rights, and opening it is refused here.
  if (!mutex && answer.error == ERROR_ACCESS_DENIED) return instance_claim_t::other_session;
  TRACE(mutex != nullptr);
  if (answer.error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return instance_claim_t::second;
  }
  *held = mutex;
  return instance_claim_t::first;
}

}  // namespace g_t
