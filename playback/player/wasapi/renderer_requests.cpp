// The renderer commands of the connection, each one exchange on the d pipe under the connection lock and
// the renderer mutex; whichever thread asks (streaming, main, clock users).
#include <windows.h>

#include <cstring>

#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/clients/player_protocol.h"
#include "playback/dshow/media_type.h"
#include "playback/player/player_process.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"
#include "core/base/pipe_io.h"
#include "playback/renderer/renderer_protocol.h"

namespace g_t {

namespace {

// The longest text or format block a renderer reply may announce; more is a broken channel.
constexpr uint32_t max_reply_bytes = 16u << 20;

template <class T>
bool put(HANDLE pipe, const T& value) {
  return write_all(pipe, &value, sizeof value);
}

template <class T>
bool get(HANDLE pipe, T* value) {
  return read_exact(pipe, value, sizeof *value);
}

bool flushed(HANDLE pipe) {
  ::FlushFileBuffers(pipe);
  return true;
}

bool put_record(HANDLE pipe, uint32_t code, const player_audio_output_t& output) {
  byte_vector_t record;
  output.serialize(record);
  return put(pipe, code) && put(pipe, static_cast<uint32_t>(record.size())) &&
         write_all(pipe, record.data(), record.size()) && flushed(pipe);
}

DWORD WINAPI shutdown_main(void*) {
  shutdown_process(false);
  return 0;
}

}  // namespace

template <class body_t>
void wasapi_audio_renderer_t::renderer_t::exchange(body_t body) {
  lock_t held(&cs_);
  if (broken_) return;
  // WAIT_ABANDONED: the other player of the window died holding the mutex, which is now ours.
  ::WaitForSingleObject(mutex_.get(), INFINITE);
  const bool ok = body(d_pipe_.get());
  ::ReleaseMutex(mutex_.get());
  if (!ok) broken();
}

void wasapi_audio_renderer_t::renderer_t::broken() {
  if (broken_.exchange(true) || closing_) return;
  // The shutdown stops the graph, which waits for its streaming thread (perhaps the caller): it runs on a
  // thread of its own, and every later exchange returns at once.
  HANDLE thread = ::CreateThread(nullptr, 0, shutdown_main, nullptr, 0, nullptr);
  if (thread)
    ::CloseHandle(thread);
  else
    shutdown_main(nullptr);
}

uint32_t wasapi_audio_renderer_t::renderer_t::set_audio_output(const player_audio_output_t& output) {
  uint32_t answer = 0;
  exchange([&](HANDLE d) { return put_record(d, renderer_cmd_set_audio_output, output) && get(d, &answer); });
  return answer;
}

uint32_t wasapi_audio_renderer_t::renderer_t::update_ch_div_params(const player_audio_output_t& output) {
  uint32_t answer = 0;
  exchange([&](HANDLE d) { return put_record(d, renderer_cmd_update_ch_div_params, output) && get(d, &answer); });
  return answer;
}

std::wstring wasapi_audio_renderer_t::renderer_t::get_ch_div_info() {
  std::wstring text;
  exchange([&](HANDLE d) {
    uint32_t n = 0;
    if (!put(d, renderer_cmd_get_ch_div_info) || !flushed(d) || !get(d, &n)) return false;
    // The text goes on to the main program, which takes no longer one: a longer one is a renderer out of
    // step, as any count beyond a reply's bound.
    if (n > player_max_info_text) return false;
    text.resize(n);
    if (n && !read_exact(d, &text[0], n * sizeof(wchar_t))) return false;
    // The renderer counts the terminating NUL.
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    // Passed on with a NUL of its own: a full count without one leaves that NUL no room.
    return text.size() < player_max_info_text;
  });
  // An out-of-step renderer's text goes nowhere: the process ends on another thread meanwhile.
  if (broken_) text.clear();
  return text;
}

void wasapi_audio_renderer_t::renderer_t::levels() {
  exchange([&](HANDLE d) {
    return put(d, renderer_cmd_get_ch_div_levels) && flushed(d) && read_exact(d, level_values, sizeof level_values);
  });
}

uint32_t wasapi_audio_renderer_t::renderer_t::ask_u32(uint32_t code) {
  uint32_t answer = 0;
  exchange([&](HANDLE d) { return put(d, code) && flushed(d) && get(d, &answer); });
  return answer;
}

void wasapi_audio_renderer_t::renderer_t::flush() {
  ask_u32(renderer_cmd_flush);
}

void wasapi_audio_renderer_t::renderer_t::start() {
  ask_u32(renderer_cmd_start);
}

void wasapi_audio_renderer_t::renderer_t::stop() {
  ask_u32(renderer_cmd_stop);
}

void wasapi_audio_renderer_t::renderer_t::end_of_stream() {
  exchange([&](HANDLE d) { return put(d, renderer_cmd_end_of_stream) && flushed(d); });
}

uint32_t wasapi_audio_renderer_t::renderer_t::get_mute() {
  return ask_u32(renderer_cmd_get_mute);
}

uint32_t wasapi_audio_renderer_t::renderer_t::is_shared() {
  return ask_u32(renderer_cmd_is_shared);
}

uint32_t wasapi_audio_renderer_t::renderer_t::is_shared_volume() {
  return ask_u32(renderer_cmd_is_shared_volume);
}

void wasapi_audio_renderer_t::renderer_t::set_mute(uint32_t mute) {
  uint32_t answer = 0;
  exchange([&](HANDLE d) { return put(d, renderer_cmd_set_mute) && put(d, mute) && flushed(d) && get(d, &answer); });
}

float wasapi_audio_renderer_t::renderer_t::get_volume() {
  float level = 0.0f;
  exchange([&](HANDLE d) { return put(d, renderer_cmd_get_volume) && flushed(d) && get(d, &level); });
  return level;
}

void wasapi_audio_renderer_t::renderer_t::set_volume(float level) {
  uint32_t answer = 0;
  exchange([&](HANDLE d) { return put(d, renderer_cmd_set_volume) && put(d, level) && flushed(d) && get(d, &answer); });
}

void wasapi_audio_renderer_t::renderer_t::set_soft_gain(double level) {
  uint32_t answer = 0;
  exchange(
      [&](HANDLE d) { return put(d, renderer_cmd_set_soft_gain) && put(d, level) && flushed(d) && get(d, &answer); });
}

double wasapi_audio_renderer_t::renderer_t::get_pre_volume() {
  double gain = 1.0;
  exchange([&](HANDLE d) { return put(d, renderer_cmd_get_pre_volume) && flushed(d) && get(d, &gain); });
  return gain;
}

void wasapi_audio_renderer_t::renderer_t::set_pre_volume(double gain) {
  uint32_t answer = 0;
  exchange(
      [&](HANDLE d) { return put(d, renderer_cmd_set_pre_volume) && put(d, gain) && flushed(d) && get(d, &answer); });
}

wave_format_t wasapi_audio_renderer_t::renderer_t::get_format() {
  wave_format_t format;
  exchange([&](HANDLE d) {
    uint32_t n = 0;
    if (!put(d, renderer_cmd_get_format) || !flushed(d) || !get(d, &n) || n > max_reply_bytes) return false;
    format.resize(n);
    return n == 0 || read_exact(d, format.data(), n);
  });
  return format;
}

uint32_t wasapi_audio_renderer_t::renderer_t::set_format(const WAVEFORMATEX* format) {
  uint32_t answer = 0;
  const uint32_t n = wave_format_min_bytes + format->cbSize;
  exchange([&](HANDLE d) {
    return put(d, renderer_cmd_set_format) && put(d, n) && write_all(d, format, n) && flushed(d) && get(d, &answer);
  });
  return answer;
}

uint32_t wasapi_audio_renderer_t::renderer_t::push_sample(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const uint32_t length = data ? static_cast<uint32_t>(sample->GetActualDataLength()) : 0;
  AM_MEDIA_TYPE* type = nullptr;
  if (sample->GetMediaType(&type) != S_OK) type = nullptr;
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);

  uint32_t answer = 0;
  exchange([&](HANDLE d) {
    if (!put(d, renderer_cmd_push_sample) || !put(d, length) || !write_all(d, data, length)) return false;
    if (!type) {
      if (!put(d, uint32_t(0))) return false;
    } else {
      // The 32-bit layout field by field, its pointer slots zero: no address of ours leaves the process.
      wire_media_type_t wire;
      wire.majortype = type->majortype;
      wire.subtype = type->subtype;
      wire.fixed_size_samples = type->bFixedSizeSamples ? 1 : 0;
      wire.temporal_compression = type->bTemporalCompression ? 1 : 0;
      wire.sample_size = type->lSampleSize;
      wire.formattype = type->formattype;
      wire.format_bytes = type->cbFormat;
      uint8_t bytes[wire_media_type_bytes];
      write_wire_media_type(wire, bytes);
      if (!put(d, wire_media_type_bytes) || !write_all(d, bytes, sizeof bytes) || !put(d, uint32_t(type->cbFormat)))
        return false;
      if (type->cbFormat && !write_all(d, type->pbFormat, type->cbFormat)) return false;
    }
    return put(d, int64_t(start)) && put(d, int64_t(stop)) && flushed(d) && get(d, &answer);
  });
  if (type) delete_media_type(type);
  return answer;
}

int64_t wasapi_audio_renderer_t::renderer_t::get_device_time() {
  int64_t time = 0;
  const int64_t start_time = owner_->start_time();
  const uint32_t running = static_cast<uint32_t>(running_.load());
  exchange([&](HANDLE d) {
    return put(d, renderer_cmd_get_device_time) && flushed(d) && get(d, &time) &&
           put(d, renderer_cmd_set_start_time) && put(d, int64_t(start_time)) && put(d, renderer_cmd_set_running) &&
           put(d, running) && flushed(d);
  });
  return time;
}

}  // namespace g_t
