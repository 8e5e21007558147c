// The window's description of a chosen device that did not open. UI thread.
#include "ch_div/engine/engine_failures.h"

#include <audioclient.h>
#include <dsound.h>

#include <cwchar>

namespace g_t::engine_failure {

namespace {

// What the everyday codes mean to the user; null for the others, which show their number alone.
const wchar_t* meaning_of(HRESULT code) {
  switch (code) {
    case AUDCLNT_E_DEVICE_INVALIDATED: return L"the device is no longer there";
    case AUDCLNT_E_DEVICE_IN_USE:
    case DSERR_ALLOCATED: return L"another program holds the device";
    case AUDCLNT_E_SERVICE_NOT_RUNNING: return L"the audio service is not running";
    case DSERR_NODRIVER: return L"the device has no driver";
  }
  return nullptr;
}

}  // namespace

std::wstring describe_device_failure(const std::wstring& device, const wchar_t* step, HRESULT code) {
  wchar_t number[16];
  std::swprintf(number, 16, L"0x%08lX", static_cast<unsigned long>(code));
  std::wstring text = (device.empty() ? std::wstring(L"The default device") : device) + L": " + step + L" failed (";
  if (const wchar_t* meaning = meaning_of(code)) text += std::wstring(meaning) + L", ";
  return text + number + L")";
}

}  // namespace g_t::engine_failure
