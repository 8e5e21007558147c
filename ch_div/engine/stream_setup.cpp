// Preparing the audio engine's streaming once both devices are open: how processed packets become device
// frames, and the packets and buffers the streaming threads reuse, allocated here so that they never
// allocate while they run. UI thread, before the threads start.
#include <algorithm>

#include "ch_div/engine/ch_div.h"

namespace g_t {

namespace {

// Frames of a stream at `to_rate` that `frames` at `from_rate` become, with room for a converter's uneven
// blocks.
uint64_t frames_at(uint64_t frames, uint32_t from_rate, uint32_t to_rate) {
  return from_rate ? frames * to_rate / from_rate + 64 : frames + 64;
}

}  // namespace

bool ch_div_t::prepare_streaming() {
  const WAVEFORMATEX* in = input_dev_format.get();
  const WAVEFORMATEX* out = as_format(dsp->out_format);
  // DirectSound's buffer has the DSP's output format.
  const WAVEFORMATEX* device = is_wasapi ? as_format(output_format) : out;
  plan = {};
  plan.dsound = !is_wasapi;
  plan.direct = !is_wasapi || (out->nSamplesPerSec == device->nSamplesPerSec && out->nChannels == device->nChannels);
  plan.convert = is_shared && !plan.direct;
  plan.input_frame_bytes = in->nBlockAlign;
  plan.dsp_channels = out->nChannels;
  plan.dsp_layout = layout_of(out);
  plan.dsp_frame_bytes = out->nChannels * (plan.direct ? extended_slot_bytes : out->wBitsPerSample / 8u);
  plan.channels = device->nChannels;
  plan.device_layout = layout_of(device);
  plan.device_frame_bytes = device->nChannels * device->wBitsPerSample / 8u;
  plan.device_rate = device->nSamplesPerSec;
  const bool same_layout = plan.dsp_frame_bytes == plan.device_frame_bytes && plan.dsp_channels == plan.channels &&
                           plan.dsp_layout.container_bits == plan.device_layout.container_bits &&
                           plan.dsp_layout.valid_bits == plan.device_layout.valid_bits;
  plan.convert_containers = !plan.direct && !is_shared && !same_layout;
  // The error states hold 16 channels.
  if (plan.channels > 16) return false;

  // Packets of about one device period; the pool holds half a second of them, the lists a full queue.
  const uint32_t in_rate = in->nSamplesPerSec;
  const int64_t period = input_device_period > 0 ? input_device_period : 100000;
  const uint32_t period_frames = std::max<uint32_t>(1, uint32_t(int64_t(in_rate) * period / 10'000'000));
  const uint64_t packet_frames = period_frames + 32;
  const uint64_t dsp_frames = frames_at(packet_frames, in_rate, out->nSamplesPerSec);
  const uint64_t device_frames = plan.convert ? frames_at(dsp_frames, out->nSamplesPerSec, plan.device_rate) : 0;
  const size_t packet_bytes = size_t(std::max({packet_frames * plan.input_frame_bytes, dsp_frames * plan.dsp_frame_bytes,
                                               device_frames * plan.device_frame_bytes}));
  const size_t pool = in_rate / 2 / period_frames + 8;
  const size_t most_packets = size_t(max_queued_seconds) * in_rate / period_frames + pool;
  packets.reserve(most_packets);
  spare_packets.reserve(most_packets);
  for (size_t i = 0; i < pool; ++i) {
    auto p = std::make_unique<packet_t>();
    p->data.reserve(packet_bytes);
    spare_packets.push_back(std::move(p));
  }
  scratch.reserve(packet_bytes);
  return true;
}

}  // namespace g_t
