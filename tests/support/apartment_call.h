// A call from another thread into an object of the test thread's single-threaded apartment, which only
// that thread can serve (as a shell handler registered without a threading model is called from a
// loader), and a test run as a child copy of its own program, where a hang cannot take the other tests
// down. Test threads.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <string>

namespace g_t::test {

class apartment_call_t {
 public:
  // On the apartment's thread: makes the object and marshals it for one other thread.
  apartment_call_t();
  ~apartment_call_t();
  apartment_call_t(const apartment_call_t&) = delete;
  apartment_call_t& operator=(const apartment_call_t&) = delete;

  // Once, on a thread of another apartment: tells `held` that it is there, waits up to 20 s for
  // `release`, then asks the object a question through a proxy. The call returns only once the
  // apartment's thread has served it; the object answers E_NOINTERFACE.
  HRESULT call_when_released();
  bool held() const { return ::WaitForSingleObject(held_, 0) == WAIT_OBJECT_0; }
  void release() { ::SetEvent(released_); }
  // How often the object was asked through the proxy.
  int asked() const { return object_.asked.load(); }

 private:
  struct object_t : IUnknown {
    std::atomic<int> asked{0};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as its owner
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  };
  object_t object_;
  IStream* marshalled_ = nullptr;
  HANDLE held_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE released_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// Whether this program runs as the child that run_child_tests started with `flag` set.
bool is_child_run(const wchar_t* flag);
// Runs the tests of this program that `filter` names in a copy of it in a sandbox labelled `label`,
// with the environment variable `flag` set; true when the copy ended within two minutes, its exit
// code then in `code`.
bool run_child_tests(const char* label, const wchar_t* flag, const std::wstring& filter, DWORD* code);

}  // namespace g_t::test
