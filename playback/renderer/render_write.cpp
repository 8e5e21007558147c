// The render thread's write step: packets of the playing channel into the endpoint buffer at their place
// on the device clock, through the shared-mode converter or the DSP's 80-bit frames, the container move of
// the exclusive retries, and the limiter and gain stages. Render thread, under the renderer lock.
#include <algorithm>
#include <cstring>

#include "core/base/cs.h"
#include "playback/renderer/gain_stages.h"
#include "playback/renderer/renderer.h"

namespace g_t {

namespace {

constexpr DWORD buffer_refused_sleep_ms = 10;
constexpr DWORD no_client_sleep_ms = 100;
// A packet more than this late starts this far ahead of the device position.
constexpr int64_t late_ms = 100, resume_ahead_ms = 200;
// The DSP hands its 80-bit values over in 12-byte slots.
constexpr uint32_t dsp_slot_bytes = 12, float80_bytes = 10;

}  // namespace

bool renderer_t::dsp_direct() {
  const WAVEFORMATEX* in_use = as_format(format_in_use);
  const WAVEFORMATEX* out = dsp ? as_format(dsp->out_format) : nullptr;
  return in_use && out && in_use->nSamplesPerSec == out->nSamplesPerSec &&
         in_use->nChannels == static_cast<WORD>(dsp->out_channels);
}

void renderer_t::write_pass(wasapi_t* channel, int64_t start_time) {
  DWORD sleep_ms = 0;
  {
    lock_t held(&cs);
    if (!audio_client || !render_client) {
      drop_all(channel->queue);
      sleep_ms = no_client_sleep_ms;
    } else {
      sample_t* last_typed = nullptr;
      for (sample_t* s = channel->queue.head; s; s = s->next) {
        if (s->format_checked) continue;
        s->format_checked = true;
        if (s->has_type) last_typed = s;
      }
      if (last_typed && !init(last_typed)) return;
      sleep_ms = write_packets(channel, start_time);
    }
  }
  if (sleep_ms) ::Sleep(sleep_ms);
}

DWORD renderer_t::write_packets(wasapi_t* channel, int64_t start_time) {
  UINT32 size = 0, padding = 0;
  BYTE* buffer = nullptr;
  if (FAILED(audio_client->GetBufferSize(&size)) || FAILED(audio_client->GetCurrentPadding(&padding)) ||
      FAILED(render_client->GetBuffer(size - padding, &buffer)))
    return buffer_refused_sleep_ms;
  const uint32_t free = size - padding;
  const sample_layout_t out = layout_of(as_format(format_in_use));
  const sample_layout_t source = layout_of(as_format(dsp ? dsp->out_format : requested_format));
  const bool dsp_frames = dsp && dsp_direct();
  const bool converted = !dsp_frames && shared_in_use;
  const bool identical = same_format(format_in_use, as_format(dsp ? dsp->out_format : requested_format));
  const int64_t rate = out.rate;
  // Positions in frames, in this order of integer divisions.
  const int64_t device_position = clock_time / 10000 * rate / 1000;
  uint32_t written = 0;
  sample_queue_t& queue = channel->queue;
  while (written < free && !queue.empty()) {
    sample_t* s = queue.head;
    if (dsp && !s->processed) break;  // the DSP thread has not reached it yet
    if (converted && !s->converted_done) {
      if (converter) converter->process(s->data.data(), static_cast<uint32_t>(s->data.size()), s->converted);
      s->converted_done = true;
    }
    const std::vector<uint8_t>& bytes = converted ? s->converted : s->data;
    const uint32_t block = dsp_frames ? out.channels * dsp_slot_bytes : converted ? out.block : source.block;
    const int64_t frames = block ? int64_t(bytes.size() / block) : 0;
    if (frames == 0) {
      retire(queue, s);
      continue;
    }
    const int64_t packet_position = (start_time + s->start) / 10000 * rate / 1000;
    if (packet_position + s->offset - rate * late_ms / 1000 < device_position)
      s->offset = static_cast<int32_t>(device_position + rate * resume_ahead_ms / 1000 - packet_position);
    if (s->offset < 0) s->offset = 0;
    if (s->offset >= frames) {
      s->late = true;
      retire(queue, s);
      continue;
    }
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(free - written, frames - s->offset));
    uint8_t* target = buffer + size_t(written) * out.block;
    if (dsp_frames) {
      const uint8_t* from = bytes.data() + size_t(s->offset) * block;
      for (uint32_t i = 0; i < n * out.channels; ++i) {
        float80_t v;
        std::memcpy(&v.v, from + size_t(i) * dsp_slot_bytes, float80_bytes);  // never a cast: 10 of 12 or 16 bytes
        store_dsp_sample(dsp_gain(v, pre_gain, soft_gain), out, dsp_errors[i % out.channels],
                         target + size_t(i) * (out.container_bits / 8));
      }
    } else {
      const uint8_t* from = bytes.data() + size_t(s->offset) * block;
      if (converted || identical)
        std::memcpy(target, from, size_t(n) * out.block);
      else if (out.usable && source.usable && !out.is_float && !source.is_float && out.channels == source.channels)
        move_samples(from, source, target, out, n);
      else
        std::memset(target, 0, size_t(n) * out.block);  // no way to play it in this format
      if (pre_gain != 1.0) limit_gain(target, n, out, pre_gain);
      if (pre_gain != 1.0 || soft_gain != 1.0) apply_gain(target, n, out, pre_gain * soft_gain, int_errors);
    }
    s->offset += static_cast<int32_t>(n);
    written += n;
    if (s->offset >= frames) retire(queue, s);
  }
  render_client->ReleaseBuffer(written, 0);
  advance_clock(written);
  if (written) data_end_frames = frames_written.load();
  if ((queue.empty() && channels.size() >= 2) || rate == 0) return 0;
  // At least 1 ms, so that a full buffer does not spin the thread.
  return static_cast<DWORD>(std::max<int64_t>(1, int64_t(written) * 1000 / rate / 10));
}

}  // namespace g_t
