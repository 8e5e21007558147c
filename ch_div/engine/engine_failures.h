// The fatal reports of the audio engine's device opening: which call failed, named as the error report
// and "error.log" show it, in the opening function that made it. UI thread.
#pragma once
#include <windows.h>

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
constexpr char input_audio_client[] =
    "SUCCEEDED ( input_dev->Activate( __uuidof(IAudioClient), CLSCTX_ALL, nullptr, (void **)&input_audio_client ) )";
constexpr char input_device_period[] =
    "SUCCEEDED ( input_audio_client->GetDevicePeriod( &input_device_period, nullptr ) )";
constexpr char input_mix_format[] = "SUCCEEDED ( input_audio_client->GetMixFormat( &input_dev_format ) )";
constexpr char input_endpoint_volume[] =
    "SUCCEEDED ( input_dev->Activate( __uuidof( IAudioEndpointVolume ), CLSCTX_INPROC_SERVER, nullptr, (void "
    "**)&input_dev_volume ) )";
constexpr char input_initialize_loopback[] =
    "SUCCEEDED ( input_audio_client->Initialize( AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, 0, 0, "
    "input_dev_format, 0 ) )";
constexpr char input_initialize_line_in[] =
    "SUCCEEDED ( input_audio_client->Initialize( AUDCLNT_SHAREMODE_SHARED, 0, 0, 0, input_dev_format, 0 ) )";
constexpr char capture_service[] =
    "SUCCEEDED ( input_audio_client->GetService( __uuidof(IAudioCaptureClient), (void **)&input_capture_client ) )";
constexpr char output_audio_client[] =
    "SUCCEEDED ( output_dev->Activate( __uuidof(IAudioClient), CLSCTX_ALL, nullptr, (void **)&output_audio_client "
    ") )";
constexpr char output_endpoint_volume[] =
    "SUCCEEDED ( output_dev->Activate( __uuidof( IAudioEndpointVolume ), CLSCTX_INPROC_SERVER, nullptr, (void "
    "**)&output_dev_volume ) )";
constexpr char render_service[] =
    "SUCCEEDED ( output_audio_client->GetService( __uuidof(IAudioRenderClient), (void **)&output_render_client ) )";
constexpr char simple_volume_service[] =
    "SUCCEEDED ( output_audio_client->GetService( __uuidof(ISimpleAudioVolume), (void **)&output_audio_volume ) )";
constexpr char stream_volume_service[] =
    "SUCCEEDED ( output_audio_client->GetService( __uuidof(IAudioStreamVolume ), (void **)&output_stream_volume ) "
    ")";
constexpr char dsound_device[] = "SUCCEEDED ( ::DirectSoundCreate8( guid, &output_dsound_dev, nullptr ) )";
constexpr char dsound_buffer[] =
    "SUCCEEDED ( output_dsound_dev->CreateSoundBuffer( &desc, &output_dsound_buffer, nullptr ) )";

// Ends the process through the fatal check unless `hr` succeeded.
inline void check(HRESULT hr, const char* function, const char* call) {
  if (FAILED(hr)) trace_fail(function, call);
}

}  // namespace g_t::engine_failure
