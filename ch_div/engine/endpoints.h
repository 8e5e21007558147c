// Looking up active audio endpoints by friendly name, and the engine device format they announce. UI
// thread (COM initialised).
#pragma once
#include <windows.h>
#include <mmdeviceapi.h>

#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "dsp/object/wave_format.h"

namespace g_t {

// The active endpoints of one data flow. A failure of the audio system is fatal, reported as a failure of
// `list_call` (the enumerator's creation, or the listing) in the opening function `function`.
com_ptr_t<IMMDeviceCollection> list_endpoints(EDataFlow flow, const char* function, const char* list_call);

// The first endpoint of the collection whose friendly name equals `name` without regard to case, or null.
// Unreadable property stores and names count as no match.
com_ptr_t<IMMDevice> find_endpoint(IMMDeviceCollection* endpoints, const std::wstring& name);

// The friendly names of the collection's endpoints in their order; an unreadable name is left out.
std::vector<std::wstring> endpoint_names(IMMDeviceCollection* endpoints);

// The endpoint's engine device format, or empty when the property is missing or does not hold a complete
// format.
wave_format_t read_device_format(IMMDevice* endpoint);

}  // namespace g_t
