// A call into the test thread's apartment from another thread, and tests run in a child copy of the
// test program. Test threads.
#include "tests/support/apartment_call.h"

#include <shlwapi.h>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

HRESULT STDMETHODCALLTYPE apartment_call_t::object_t::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown) {
    *out = this;
    return S_OK;
  }
  if (iid == IID_IPersist) ++asked;  // only the call below asks for it
  *out = nullptr;
  return E_NOINTERFACE;
}

apartment_call_t::apartment_call_t() {
  ::CoMarshalInterThreadInterfaceInStream(IID_IUnknown, &object_, &marshalled_);
}

apartment_call_t::~apartment_call_t() {
  if (marshalled_) marshalled_->Release();
  ::CloseHandle(held_);
  ::CloseHandle(released_);
}

HRESULT apartment_call_t::call_when_released() {
  ::SetEvent(held_);
  ::WaitForSingleObject(released_, 20000);
  IStream* stream = marshalled_;
  marshalled_ = nullptr;
  if (!stream) return E_UNEXPECTED;
  IUnknown* proxy = nullptr;
  HRESULT hr = ::CoGetInterfaceAndReleaseStream(stream, IID_IUnknown, reinterpret_cast<void**>(&proxy));
  if (FAILED(hr)) return hr;
  IPersist* none = nullptr;
  hr = proxy->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&none));  // served by the apartment's thread
  if (none) none->Release();
  proxy->Release();
  return hr;
}

bool is_child_run(const wchar_t* flag) { return ::GetEnvironmentVariableW(flag, nullptr, 0) != 0; }

bool run_child_tests(const char* label, const wchar_t* flag, const std::wstring& filter, DWORD* code) {
  sandbox_t box(label);
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring child = box.install(::PathFindFileNameW(self));
  ::SetEnvironmentVariableW(flag, L"1");
  process_t run;
  const bool started = run.start(child, L"\"" + child + L"\" --gtest_color=no --gtest_filter=" + filter);
  ::SetEnvironmentVariableW(flag, nullptr);
  return started && run.wait(120000, code);
}

}  // namespace g_t::test
