// Names, wire forms and bounds of the renderer channel; any thread.
#include "playback/renderer/renderer_protocol.h"

#include <mmreg.h>
#include <mmdeviceapi.h>
#include <propsys.h>

#include <cstdio>
#include <cstring>

#include "core/base/app_name.h"
#include "core/base/com_ptr.h"
#include "core/base/trace.h"

namespace g_t {

namespace {

std::wstring with_app(const wchar_t* app_name, const wchar_t* format, uint32_t key) {
  wchar_t text[app_name_capacity + 64];
  std::swprintf(text, sizeof text / sizeof text[0], format, app_name, key);
  return text;
}

template <class T>
void put(uint8_t* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}
template <class T>
T get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The endpoint's friendly name, from the system's public property-key list.
constexpr PROPERTYKEY friendly_name_key = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// Offsets of the 32-bit AM_MEDIA_TYPE.
constexpr size_t at_majortype = 0, at_subtype = 16, at_fixed = 32, at_temporal = 36, at_sample_size = 40,
                 at_formattype = 44, at_cb_format = 64;

}  // namespace

std::wstring renderer_class_name(const wchar_t* app_name) {
  std::wstring name = std::wstring(app_name) + L"_wasapi_renderer_t";
  if (name.size() >= class_name_capacity) name.resize(class_name_capacity - 1);
  return name;
}

std::wstring renderer_free_title(const wchar_t* app_name) { return std::wstring(app_name) + L"_wasapi_renderer"; }

std::wstring renderer_keyed_title(const wchar_t* app_name, uint32_t key) {
  return with_app(app_name, L"%ls_wasapi_renderer_0x%x", key);
}

std::wstring renderer_mutex_name(const wchar_t* app_name, uint32_t key) {
  return with_app(app_name, L"%ls_wasapi_renderer_0x%x_mt", key);
}

std::wstring renderer_pipe_name(const wchar_t* app_name, const wchar_t* kind, int32_t id) {
  std::wstring name = L"\\\\.\\pipe\\" + std::wstring(app_name) + L"_wasapi_renderer_" + kind + L"_" +
                      std::to_wstring(id);
  if (name.size() >= pipe_name_capacity) name.resize(pipe_name_capacity - 1);
  return name;
}

bool is_whole_wave_format(const uint8_t* bytes, size_t n) {
  if (n < wave_format_min_bytes) return false;
  return n >= wave_format_min_bytes + get<uint16_t>(bytes + offsetof(WAVEFORMATEX, cbSize));
}

wire_media_type_t read_wire_media_type(const uint8_t (&b)[wire_media_type_bytes]) {
  wire_media_type_t t;
  t.majortype = get<GUID>(b + at_majortype);
  t.subtype = get<GUID>(b + at_subtype);
  t.fixed_size_samples = get<uint32_t>(b + at_fixed);
  t.temporal_compression = get<uint32_t>(b + at_temporal);
  t.sample_size = get<uint32_t>(b + at_sample_size);
  t.formattype = get<GUID>(b + at_formattype);
  t.format_bytes = get<uint32_t>(b + at_cb_format);
  return t;
}

void write_wire_media_type(const wire_media_type_t& t, uint8_t (&b)[wire_media_type_bytes]) {
  std::memset(b, 0, sizeof b);
  put(b + at_majortype, t.majortype);
  put(b + at_subtype, t.subtype);
  put(b + at_fixed, t.fixed_size_samples);
  put(b + at_temporal, t.temporal_compression);
  put(b + at_sample_size, t.sample_size);
  put(b + at_formattype, t.formattype);
  put(b + at_cb_format, t.format_bytes);
}

int endpoint_index(const wchar_t* friendly_name) {
  TRACE_ENTER();
  com_ptr_t<IMMDeviceEnumerator> de;
  TRACE(SUCCEEDED ( ::CoCreateInstance( __uuidof( MMDeviceEnumerator ), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS( de.put() ) ) ));
  com_ptr_t<IMMDeviceCollection> dc;
  TRACE(SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eAll, DEVICE_STATE_ACTIVE, dc.put() ) ));
  UINT count = 0;
  dc->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    com_ptr_t<IMMDevice> device;
    com_ptr_t<IPropertyStore> store;
    if (FAILED(dc->Item(i, device.put())) || FAILED(device->OpenPropertyStore(STGM_READ, store.put()))) continue;
    PROPVARIANT name;
    ::PropVariantInit(&name);
    const bool same = SUCCEEDED(store->GetValue(friendly_name_key, &name)) && name.vt == VT_LPWSTR &&
                      ::lstrcmpiW(name.pwszVal, friendly_name) == 0;
    ::PropVariantClear(&name);
    if (same) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace g_t
