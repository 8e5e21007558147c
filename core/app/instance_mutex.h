// The single-instance mutex: which start this is, decided from what creating the mutex answered. UI
// thread, at the start.
#pragma once
#include <windows.h>

namespace g_t {

enum class instance_claim_t {
  first,          // this start made the mutex and holds it
  second,         // an instance of this user's session runs: the command line goes to it
  other_session,  // an instance in another user's session holds it, and this user may not open it
};

// What creating the mutex gave: the handle (null on failure) and the thread's last error right after.
struct mutex_answer_t {
  HANDLE handle;
  DWORD error;
};
using create_mutex_t = mutex_answer_t (*)(const wchar_t* name);

// CreateMutexW, initially owned, with the default security: what the program passes below.
mutex_answer_t create_instance_mutex(const wchar_t* name);

// Creates the mutex named `name` through `create`. The first start keeps the handle in `*held`; a second
// one has it closed; another session's instance leaves none. Any other failure is fatal: the name is the
// program's own.
instance_claim_t claim_instance(const wchar_t* name, create_mutex_t create, HANDLE* held);

}  // namespace g_t
