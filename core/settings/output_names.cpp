// Listing the audio outputs by name: DirectShow's audio renderer category and the MMDevice render
// endpoints. UI thread (COM initialised).
#include "core/settings/output_names.h"

#include <windows.h>
#include <dshow.h>
#include <mmdeviceapi.h>
#include <propsys.h>

#include <cwctype>

#include "core/base/com_ptr.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"

namespace g_t {

namespace {

// The endpoint's friendly name, from the system's public property-key list.
constexpr PROPERTYKEY friendly_name_key = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// An endpoint whose friendly name cannot be read is still listed, under the system's id for it, so that
// every list names it the same way.
std::wstring endpoint_id(IMMDevice* endpoint) {
  LPWSTR id = nullptr;
  std::wstring text;
  if (SUCCEEDED(endpoint->GetId(&id)) && id) text = id;
  ::CoTaskMemFree(id);
  return text;
}

void append_unless_listed(std::vector<std::wstring>& names, const std::wstring& name) {
  for (const auto& n : names)
    if (same_name(n, name)) return;
  names.push_back(name);
}

}  // namespace

std::vector<std::wstring> list_category_filter_names(const GUID& category) {
  TRACE_ENTER();
  std::vector<std::wstring> names;
  com_ptr_t<ICreateDevEnum> dev_enum;
  TRACE(SUCCEEDED(::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                     dev_enum.put_void())));
  com_ptr_t<IEnumMoniker> monikers;
  TRACE(SUCCEEDED(dev_enum->CreateClassEnumerator(category, monikers.put(), 0)));
  if (!monikers) return names;  // a category without members answers S_FALSE and no enumerator
  for (;;) {
    com_ptr_t<IMoniker> moniker;
    if (monikers->Next(1, moniker.put(), nullptr) != S_OK) break;
    com_ptr_t<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void())) || !bag) continue;
    VARIANT friendly;
    ::VariantInit(&friendly);
    if (SUCCEEDED(bag->Read(L"FriendlyName", &friendly, nullptr)) &&
        SUCCEEDED(::VariantChangeType(&friendly, &friendly, 0, VT_BSTR)) && friendly.bstrVal)
      names.emplace_back(friendly.bstrVal);
    ::VariantClear(&friendly);
  }
  return names;
}

std::vector<std::wstring> list_renderer_names() { return list_category_filter_names(CLSID_AudioRendererCategory); }

std::vector<std::wstring> list_endpoint_names() {
  TRACE_ENTER();
  std::vector<std::wstring> names;
  com_ptr_t<IMMDeviceEnumerator> enumerator;
  TRACE(SUCCEEDED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                     __uuidof(IMMDeviceEnumerator), enumerator.put_void())));
  com_ptr_t<IMMDeviceCollection> endpoints;
  TRACE(SUCCEEDED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, endpoints.put())));
  UINT count = 0;
  if (FAILED(endpoints->GetCount(&count))) return names;
  for (UINT i = 0; i < count; ++i) {
    com_ptr_t<IMMDevice> endpoint;
    if (FAILED(endpoints->Item(i, endpoint.put()))) continue;
    com_ptr_t<IPropertyStore> store;
    if (FAILED(endpoint->OpenPropertyStore(STGM_READ, store.put()))) {
      names.push_back(endpoint_id(endpoint.get()));
      continue;
    }
    PROPVARIANT friendly;
    ::PropVariantInit(&friendly);
    if (SUCCEEDED(store->GetValue(friendly_name_key, &friendly)) && friendly.vt == VT_LPWSTR && friendly.pwszVal)
      names.emplace_back(friendly.pwszVal);
    else
      names.push_back(endpoint_id(endpoint.get()));
    ::PropVariantClear(&friendly);
  }
  return names;
}

bool holds_direct_sound(const std::wstring& name) {
  std::wstring t = name;
  for (auto& c : t) c = std::towlower(c);
  return t.find(L"directsound") != std::wstring::npos;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

std::vector<std::wstring> merge_output_names(const std::vector<std::wstring>& renderers,
                                             const std::vector<std::wstring>& endpoints) {
  std::vector<std::wstring> names;
  for (const auto& r : renderers)
    if (holds_direct_sound(r)) append_unless_listed(names, r);
  for (const auto& e : endpoints) {
    append_unless_listed(names, L"Wasapi: " + e);
    append_unless_listed(names, L"Wasapi-E: " + e);
  }
  return names;
}

std::vector<std::wstring> list_output_names() { return merge_output_names(list_renderer_names(), list_endpoint_names()); }

}  // namespace g_t
