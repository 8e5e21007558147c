// The audio engine's output thread: its WASAPI render loop, which fills whatever room the stream's buffer
// has, and its DirectSound loop, which fills the looping buffer a quarter ahead of the play cursor. Output
// thread.
#include <cstring>

#include "ch_div/engine/ch_div.h"
#include "dsp/iir/float80.h"

namespace g_t {

void ch_div_t::output_thread_main() {
  ::CoInitialize(nullptr);
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  // New threads start with 53-bit x87 precision; the quantisers work in 64 bits.
  set_x87_environment();
  if (is_wasapi)
    render_wasapi();
  else
    render_dsound();
}

ch_div_t::render_state_t ch_div_t::initial_render_state() const {
  render_state_t state;
  state.write_offset = 3 * (output_dsound_buffer_bytes / 4);
  return state;
}

void ch_div_t::render_wasapi() {
  render_state_t state = initial_render_state();
  while (running) ::Sleep(render_wasapi_pass(state));
}

DWORD ch_div_t::render_wasapi_pass(render_state_t& state) {
  UINT32 padding = 0, size = 0;
  output_audio_client->GetCurrentPadding(&padding);
  output_audio_client->GetBufferSize(&size);
  const UINT32 room = size > padding ? size - padding : 0;
  BYTE* buffer = nullptr;
  // A lost device keeps failing here: the engine stays silent until it is stopped.
  if (room == 0 || FAILED(output_render_client->GetBuffer(room, &buffer))) return 1;
  std::memset(buffer, 0, size_t(room) * plan.device_frame_bytes);
  uint32_t written = 0;
  const fill_end_t end = fill(buffer, written, room, state, true);
  output_render_client->ReleaseBuffer(written, 0);
  // Pre-buffering may wait long (the input's silence gate may have closed): it waits with the buffer given
  // back, so that the stream is never held.
  if (end == fill_end_t::needs_prebuffer) {
    prebuffer(state);
    return 0;
  }
  return wasapi_sleep_ms(written, plan.device_rate);
}

void ch_div_t::render_dsound() {
  render_state_t state = initial_render_state();
  while (running) ::Sleep(render_dsound_pass(state));
}

DWORD ch_div_t::render_dsound_pass(render_state_t& state) {
  const uint32_t buffer_bytes = output_dsound_buffer_bytes;
  DWORD play = 0, write = 0;
  output_dsound_buffer->GetCurrentPosition(&play, &write);
  const int k = dsound_quarter_to_fill(play, write, buffer_bytes);
  if (k < 0 || k == state.last_quarter) return 1;
  const uint32_t end = dsound_fill_end(k, buffer_bytes);
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // A region that ends before the write offset cannot be locked: like a failed lock.
  if (end <= state.write_offset ||
      FAILED(output_dsound_buffer->Lock(state.write_offset, end - state.write_offset, &part1, &bytes1, &part2, &bytes2, 0))) {
    state.last_quarter = k;
    return 1;
  }
  // Bytes that get no audio would keep what the buffer played before, and play it again.
  std::memset(part1, 0, bytes1);
  if (part2) std::memset(part2, 0, bytes2);
  uint32_t written = 0;
  const uint32_t room = plan.device_frame_bytes ? bytes1 / plan.device_frame_bytes : 0;
  const fill_end_t filled = fill(static_cast<uint8_t*>(part1), written, room, state, false);
  state.last_quarter = dsound_last_quarter(k, filled == fill_end_t::ran_dry);
  DWORD play_now = 0;
  output_dsound_buffer->GetCurrentPosition(&play_now, nullptr);
  const DWORD sleep_ms = dsound_sleep_ms(dsound_wait_bytes(state.last_quarter, play_now, buffer_bytes),
                                         plan.device_frame_bytes, plan.device_rate);
  state.write_offset = dsound_next_write_offset(state.write_offset, written, plan.device_frame_bytes, buffer_bytes);
  output_dsound_buffer->Unlock(part1, bytes1, part2, bytes2);
  return sleep_ms;
}

}  // namespace g_t
