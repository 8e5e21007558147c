// Active audio endpoints by friendly name and their engine device format. UI thread (COM initialised).
#include "ch_div/engine/endpoints.h"

#include <propsys.h>

#include "ch_div/engine/device_names.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/engine_formats.h"

namespace g_t {

namespace {

// The two endpoint properties the engine reads, from the system's public property-key list.
constexpr PROPERTYKEY friendly_name_key = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
constexpr PROPERTYKEY device_format_key = {{0xf19f064d, 0x082c, 0x4e27, {0xbc, 0x73, 0x68, 0x82, 0xa1, 0xbb, 0x8e, 0x4c}}, 0};

// A property value cleared when it goes out of scope.
struct prop_value_t {
  PROPVARIANT v;
  prop_value_t() { ::PropVariantInit(&v); }
  ~prop_value_t() { ::PropVariantClear(&v); }
  prop_value_t(const prop_value_t&) = delete;
  prop_value_t& operator=(const prop_value_t&) = delete;
};

bool read_property(IMMDevice* endpoint, const PROPERTYKEY& key, prop_value_t& value) {
  com_ptr_t<IPropertyStore> store;
  if (FAILED(endpoint->OpenPropertyStore(STGM_READ, store.put()))) return false;
  return SUCCEEDED(store->GetValue(key, &value.v));
}

// Calls `f(endpoint, friendly name)` for each endpoint whose name can be read, in collection order, while
// it returns true.
template <class F>
void for_each_named_endpoint(IMMDeviceCollection* endpoints, F&& f) {
  UINT count = 0;
  if (FAILED(endpoints->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    com_ptr_t<IMMDevice> endpoint;
    if (FAILED(endpoints->Item(i, endpoint.put()))) continue;
    prop_value_t friendly;
    if (!read_property(endpoint.get(), friendly_name_key, friendly) || friendly.v.vt != VT_LPWSTR || !friendly.v.pwszVal)
      continue;
    if (!f(endpoint, friendly.v.pwszVal)) return;
  }
}

}  // namespace

com_ptr_t<IMMDeviceCollection> list_endpoints(EDataFlow flow, const char* function, const char* list_call) {
  com_ptr_t<IMMDeviceEnumerator> de;
  engine_failure::check(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                           __uuidof(IMMDeviceEnumerator), de.put_void()),
                        function, engine_failure::create_enumerator);
  com_ptr_t<IMMDeviceCollection> dc;
  engine_failure::check(de->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, dc.put()), function, list_call);
  return dc;
}

com_ptr_t<IMMDevice> find_endpoint(IMMDeviceCollection* endpoints, const std::wstring& name) {
  com_ptr_t<IMMDevice> found;
  for_each_named_endpoint(endpoints, [&](com_ptr_t<IMMDevice>& endpoint, const wchar_t* friendly) {
    if (!same_endpoint_name(friendly, name)) return true;
    found = std::move(endpoint);
    return false;
  });
  return found;
}

std::vector<std::wstring> endpoint_names(IMMDeviceCollection* endpoints) {
  std::vector<std::wstring> names;
  for_each_named_endpoint(endpoints, [&](com_ptr_t<IMMDevice>&, const wchar_t* friendly) {
    names.emplace_back(friendly);
    return true;
  });
  return names;
}

wave_format_t read_device_format(IMMDevice* endpoint) {
  prop_value_t format;
  if (!read_property(endpoint, device_format_key, format)) return {};
  return device_format_from_property(format.v);
}

}  // namespace g_t
