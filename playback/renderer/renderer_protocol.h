// The channel between a playback process and the WASAPI renderer process of its video window: names of
// the window, mutex and pipes, the window messages, command and request codes, the wire form of a media
// type, and the bounds a received block must keep. Shared by both ends; plain values and pure functions,
// any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace g_t {

constexpr const wchar_t* renderer_exe_name = L"velkin_player_wasapi_renderer.exe";

// Window class app_name + "_wasapi_renderer_t"; a free renderer's title is app_name + "_wasapi_renderer",
// a claimed one's "%s_wasapi_renderer_0x%x" (application name, key = the video window handle).
std::wstring renderer_class_name(const wchar_t* app_name);
std::wstring renderer_free_title(const wchar_t* app_name);
std::wstring renderer_keyed_title(const wchar_t* app_name, uint32_t key);
// "%s_wasapi_renderer_0x%x_mt": made by the claimed renderer, opened by its players.
std::wstring renderer_mutex_name(const wchar_t* app_name, uint32_t key);
// "\\.\pipe\" + app_name + "_wasapi_renderer_" + kind + "_" + id, kind one of the four below.
std::wstring renderer_pipe_name(const wchar_t* app_name, const wchar_t* kind, int32_t id);
constexpr const wchar_t* renderer_pipe_d = L"d";
constexpr const wchar_t* renderer_pipe_u = L"u";
constexpr const wchar_t* renderer_pipe_d_gt = L"d_gt";
constexpr const wchar_t* renderer_pipe_u_gt = L"u_gt";

// A video window handle as the names carry it: its low 32 bits.
inline uint32_t renderer_key(HWND video_window) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(video_window));
}

// Messages to the renderer window, sent by a playback process.
constexpr UINT renderer_msg_open = WM_APP;          // wParam endpoint index, lParam 1 shared / 0 exclusive -> id
// wParam channel id, lParam the id of the player process that made the four pipes: the renderer opens them
// only when that process serves them, and answers 1 (0 when it refused).
constexpr UINT renderer_msg_connect = WM_APP + 1;
constexpr UINT renderer_msg_claim = WM_APP + 2;     // wParam key
constexpr UINT renderer_msg_exit = WM_APP + 111;    // ends the renderer process at once

// Channel ids run from 1 to this and wrap to 1.
constexpr int32_t renderer_max_channel_id = 99999;

// Commands on the d pipe: a u32 code and its fields; the reply (if any) comes back on d.
enum renderer_cmd_t : uint32_t {
  renderer_cmd_push_sample = 5,            // u32 n, n bytes; u32 m (0 or 72), m bytes; [u32 f, f bytes]; i64 start, stop -> u32 1
  renderer_cmd_flush = 6,                  // -> u32 1
  renderer_cmd_get_mute = 7,               // -> u32
  renderer_cmd_set_mute = 8,               // u32 -> u32 1
  renderer_cmd_get_volume = 9,             // -> f32
  renderer_cmd_set_volume = 10,            // f32 -> u32 1
  renderer_cmd_start = 11,                 // -> u32 1
  renderer_cmd_stop = 12,                  // -> u32 1
  renderer_cmd_is_shared = 13,             // -> u32
  renderer_cmd_is_shared_volume = 14,      // -> u32
  renderer_cmd_set_format = 15,            // u32 n, n bytes WAVEFORMATEX -> u32
  renderer_cmd_set_audio_output = 16,      // u32 n, n bytes audio-output record -> u32
  renderer_cmd_update_ch_div_params = 17,  // the same -> u32
  renderer_cmd_get_ch_div_info = 18,       // -> u32 n (with the NUL), n UTF-16 units
  renderer_cmd_get_ch_div_levels = 19,     // -> 8 f64
  renderer_cmd_get_pre_volume = 20,        // -> f64
  renderer_cmd_set_pre_volume = 21,        // f64 -> u32 1
  renderer_cmd_get_soft_gain = 22,         // -> f64
  renderer_cmd_set_soft_gain = 23,         // f64 -> u32 1
  renderer_cmd_get_device_time = 24,       // -> i64 (100 ns)
  renderer_cmd_set_base_time = 25,         // i64, no reply
  renderer_cmd_set_start_time = 26,        // i64, no reply
  renderer_cmd_get_format = 27,            // -> u32 n, n bytes (n = 0: no format)
  renderer_cmd_set_running = 28,           // u32, no reply
  renderer_cmd_end_of_stream = 29,         // no reply: the packets queued are the rest of the stream
};
constexpr uint32_t renderer_cmd_first = renderer_cmd_push_sample;
constexpr uint32_t renderer_cmd_last = renderer_cmd_end_of_stream;

// Requests of the renderer to its player on the u (and u_gt) pipe.
enum renderer_req_t : uint32_t {
  renderer_req_pause_graph = 0,     // u, no reply
  renderer_req_run_graph = 1,       // u_gt (also u), no reply
  renderer_req_get_clock_time = 2,  // u -> i64
  renderer_req_get_start_time = 3,  // u and u_gt -> i64
  renderer_req_has_video = 4,       // u -> u32
};

// How far ahead of the device clock (100 ns units) the first packet of a run is written: a player that
// starts its stream itself, as at a gapless hand-over, starts it this far ahead, so that its first packet
// is neither held back nor taken for late.
constexpr int64_t renderer_run_lead = 1250000;

// Bounds of what a command may carry; a block beyond them ends the channel as a broken pipe would.
constexpr uint32_t renderer_max_sample_bytes = 16u << 20;
constexpr uint32_t renderer_max_record_bytes = 16u << 20;
constexpr uint32_t wave_format_min_bytes = 18;
constexpr uint32_t renderer_max_format_bytes = wave_format_min_bytes + 0xFFFF;

// Whether `n` bytes hold a whole WAVEFORMATEX: at least 18 bytes, and at least 18 + its cbSize.
bool is_whole_wave_format(const uint8_t* bytes, size_t n);

// AM_MEDIA_TYPE as a 32-bit sender holds it in memory: 72 bytes whose two pointer slots (the unknown
// interface and the format block) carry the sender's values and mean nothing here.
constexpr uint32_t wire_media_type_bytes = 72;
struct wire_media_type_t {
  GUID majortype{}, subtype{};
  uint32_t fixed_size_samples = 0, temporal_compression = 0, sample_size = 0;
  GUID formattype{};
  uint32_t format_bytes = 0;  // the sender's cbFormat; the block itself follows the record on the pipe
};
// The format type of a media type whose format block is a WAVEFORMATEX (DirectShow's FORMAT_WaveFormatEx).
constexpr GUID wire_format_wave_format_ex = {0x05589f81, 0xc356, 0x11ce, {0xbf, 0x01, 0x00, 0xaa, 0x00, 0x55, 0x59, 0x5a}};
// The major type and subtype of integer PCM (MEDIATYPE_Audio, MEDIASUBTYPE_PCM).
constexpr GUID wire_mediatype_audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID wire_subtype_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Reads the 72 bytes field by field.
wire_media_type_t read_wire_media_type(const uint8_t (&bytes)[wire_media_type_bytes]);
// The 72 bytes of a media type, pointer slots zero, for a sender of any build.
void write_wire_media_type(const wire_media_type_t& type, uint8_t (&bytes)[wire_media_type_bytes]);

// The index the renderer opens for an endpoint's friendly name: its place among the active endpoints of
// both data flows, compared without regard to case; 0 when none has that name. COM initialised.
int endpoint_index(const wchar_t* friendly_name);

}  // namespace g_t
