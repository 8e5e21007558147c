// How the audio engine's device opening fails. The system's device list that cannot be had is a fatal
// report (which call failed, named as the error report and "error.log" show it, in the opening function
// that made it); a chosen device that cannot be opened is an everyday condition, recorded for the
// window to tell. UI thread.
#pragma once
#include <windows.h>

#include <string>

#include "core/base/trace.h"

namespace g_t::engine_failure {

// Opening functions, as the report names them.
constexpr char input_device[] = "bool __thiscall g_t::ch_div_t::init_input_device(void)";
constexpr char output_wasapi[] = "bool __thiscall g_t::ch_div_t::init_output_device_wasapi(void)";
constexpr char output_dsound[] = "bool __thiscall g_t::ch_div_t::init_output_device_dsound(void)";

// Calls.
constexpr char create_enumerator[] =
    "SUCCEEDED ( ::CoCreateInstance( __uuidof( MMDeviceEnumerator ), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS( "
    "&de ) ) )";
constexpr char list_render_endpoints[] =
    "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eRender, DEVICE_STATE_ACTIVE, &dc ) )";
constexpr char list_capture_endpoints[] =
    "SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eCapture, DEVICE_STATE_ACTIVE, &dc ) )";

// Ends the process through the fatal check unless `hr` succeeded.
inline void check(HRESULT hr, const char* function, const char* call) {
  if (FAILED(hr)) trace_fail(function, call);
}

// A chosen device that did not open: an everyday condition (unplugged, held by another program, a
// loopback without a capture service) that the window tells in the program's language.
struct device_failure_t {
  std::wstring device;            // its name as the menus show it; empty: the default device
  bool input = false;             // the input, else the output
  const wchar_t* step = nullptr;  // what failed, a key of the text table; null: nothing failed this way
  HRESULT code = S_OK;            // what the system answered
  explicit operator bool() const { return step != nullptr; }
};

// A call on a chosen device: true when it succeeded; otherwise `why` says which device, the step that
// failed and the code.
inline bool device_call(HRESULT hr, const std::wstring& device, bool input, const wchar_t* step,
                        device_failure_t* why) {
  if (SUCCEEDED(hr)) return true;
  *why = {device, input, step, hr};
  return false;
}

}  // namespace g_t::engine_failure
