// The audio engine's output thread on the packet queue: the latency cap and taking the front packet,
// processing through the DSP and the converter, pre-buffering, and copying packets into a device buffer,
// split where the room ends. Output thread; `lock` guards the queue, but the front packet is processed and
// copied outside it (only this thread removes packets, the input thread only appends).
#include <cstring>

#include "ch_div/engine/ch_div.h"
#include "core/base/cs.h"

namespace g_t {

ch_div_t::packet_t* ch_div_t::take_packet(render_state_t& state) {
  lock_t held(&lock);
  const size_t dropped = packets_past_latency_cap(packets, input_dev_format->nSamplesPerSec);
  // Recycling leaves null pointers at the front of the queue. The erase must follow under the same
  // lock, since the input thread dereferences every entry when it sums the queue.
  for (size_t i = 0; i < dropped; ++i) recycle(std::move(packets[i]));
  packets.erase(packets.begin(), packets.begin() + dropped);
  if (packets.empty()) {
    ++state.idle;
    return nullptr;
  }
  state.idle = 0;
  // The pointer stays good after the lock is released: an append may move the owning pointers, but
  // not the packet itself.
  return packets.front().get();
}

void ch_div_t::process_packet(packet_t& p) {
  // The flags let each stage run once per packet, although prebuffer() may have processed it
  // already and a partly copied packet comes back here on the next round.
  if (!p.processed) {
    const WAVEFORMATEX* in = input_dev_format.get();
    const uint32_t bytes = (in->wBitsPerSample * p.frames / 8) * in->nChannels;
    dsp->process(in, p.data.data(), bytes, plan.direct, scratch);
    p.data.swap(scratch);
    // The DSP may return another number of frames, so the count is taken from the bytes it
    // produced. `input_frames` keeps the captured count, which the input thread uses to judge the
    // room left.
    p.frames = plan.dsp_frame_bytes ? uint32_t(p.data.size() / plan.dsp_frame_bytes) : 0;
    p.processed = true;
  }
  if (plan.convert && !p.converted && p.frames > 0) {
    const uint32_t bytes = (plan.dsp_layout.container_bits * p.frames / 8) * plan.dsp_channels;
    output_transform->process(p.data.data(), bytes, scratch);
    p.data.swap(scratch);
    p.frames = plan.device_frame_bytes ? uint32_t(p.data.size() / plan.device_frame_bytes) : 0;
    p.converted = true;
  }
}

// The caller must hold `lock`, because the input thread takes its packets from `spare_packets`.
void ch_div_t::recycle(std::unique_ptr<packet_t> p) {
  p->data.clear();
  p->frames = p->consumed = p->input_frames = 0;
  p->processed = p->converted = false;
  spare_packets.push_back(std::move(p));
}

void ch_div_t::destroy_front() {
  lock_t held(&lock);
  recycle(std::move(packets.front()));
  packets.erase(packets.begin());
}

// Waits until enough output is queued or the engine stops. Packets are processed first because the
// target is measured in frames at the device's rate. The lock is held over the walk, as an append
// could disturb it, and released for the sleep so that the input thread can append.
void ch_div_t::prebuffer(render_state_t& state) {
  state.idle = 0;
  while (running) {
    {
      lock_t held(&lock);
      uint64_t queued = 0;
      for (const auto& p : packets) {
        process_packet(*p);
        queued += p->frames;
      }
      if (prebuffer_done(queued, plan.device_rate)) return;
    }
    ::Sleep(10);
  }
}

ch_div_t::fill_end_t ch_div_t::fill(uint8_t* device, uint32_t& written, uint32_t room, render_state_t& state,
                                     bool stop_for_prebuffer) {
  while (running && written < room) {
    // Ten takes in a row found the queue empty. `idle` is left as it is when the caller is told to
    // pre-buffer, so another fill gives the same answer until it is reset.
    if (state.idle >= 10) {
      if (stop_for_prebuffer) return fill_end_t::needs_prebuffer;
      prebuffer(state);
      continue;
    }
    packet_t* p = take_packet(state);
    if (!p) return fill_end_t::ran_dry;
    copy_from(*p, device, written, room - written);
  }
  return fill_end_t::full;
}

void ch_div_t::copy_from(packet_t& p, uint8_t* device, uint32_t& written, uint32_t space) {
  process_packet(p);
  // A packet that yielded no output is removed at once; otherwise fill() would take it again and
  // again without progress.
  if (p.frames == 0) {
    destroy_front();
    return;
  }
  const uint32_t n = frames_to_copy(p.frames, p.consumed, space);
  // Converted packets already have the device's frame size; the others still have the DSP's.
  const uint32_t source_frame_bytes = plan.convert ? plan.device_frame_bytes : plan.dsp_frame_bytes;
  write_frames(p.data.data() + size_t(p.consumed) * source_frame_bytes, n,
               device + size_t(written) * plan.device_frame_bytes);
  written += n;
  // A packet of 480 frames with room for 300 stays in front with `consumed` at 300, and the next
  // copy takes the remaining 180 and recycles it.
  if (p.consumed + n == p.frames)
    destroy_front();
  else
    p.consumed += n;
}

void ch_div_t::write_frames(const uint8_t* source, uint32_t n, uint8_t* dest) {
  const uint32_t channels = plan.channels;
  if (plan.direct) {
    const rounding_t rounding = plan.dsound ? rounding_t::half_away : rounding_t::nearest_even;
    const sample_layout_t layout = plan.device_layout;
    const uint32_t sample_bytes = layout.container_bits / 8;
    for (uint32_t k = 0; k < n; ++k) {
      for (uint32_t c = 0; c < channels; ++c) {
        long double x = load_extended(source + (size_t(k) * channels + c) * extended_slot_bytes);
        const double seen = pre_volume.load(std::memory_order_relaxed);
        // The guard runs per sample before quantising, so a lowered gain already applies to the
        // sample that caused it and is stored for those after it.
        const double g = clip_guard_gain(x, seen);
        if (g != seen) lower_pre_volume(pre_volume, seen, g);
        x = x * static_cast<long double>(g * soft_volume.load(std::memory_order_relaxed));
        quantise(rounding, dest + size_t(k) * plan.device_frame_bytes + c * sample_bytes, x, layout.valid_bits,
                 quantise_error[c], layout.container_bits);
      }
    }
    return;
  }
  if (plan.convert_containers)
    convert_containers(source, plan.dsp_layout, dest, plan.device_layout, channels, n);
  else
    std::memcpy(dest, source, size_t(n) * plan.device_frame_bytes);
  // Read once for the frames just copied; a new value from the UI thread holds from the next copy on.
  double pre = pre_volume.load(std::memory_order_relaxed);
  const double soft = soft_volume.load(std::memory_order_relaxed);
  if (pre != 1.0) {
    // The guard reads the samples in `dest`, already in the device's layout, and the lowered gain
    // then applies to this whole block. With both gains at exactly 1.0 the copied samples stay
    // untouched.
    const double lowered = integer_pre_volume_guard(dest, n * channels, plan.device_layout, pre);
    if (lowered != pre) lower_pre_volume(pre_volume, pre, lowered);
    pre = lowered;
  }
  if (pre != 1.0 || soft != 1.0) integer_gain(dest, n, channels, plan.device_layout, soft, pre, gain_error);
}

}  // namespace g_t
