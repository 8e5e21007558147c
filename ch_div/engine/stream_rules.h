// The audio engine's streaming thresholds and schedules as small rules: the input's silence gate and queue
// limit, the latency cap, the end of pre-buffering, the copy split, the threads' sleeps and the DirectSound
// loop's quarters, wait and write offset. Each object belongs to the thread that uses it; the functions
// run on any thread.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace g_t {

// Input thread: stops queueing once ten seconds of input (5 x the capture's average bytes per second, counted
// in 16-bit words) had every word within -9 to +9, and resumes with the first packet that holds a louder word.
class silence_gate_t {
 public:
  explicit silence_gate_t(uint32_t average_bytes_per_second) : limit_(5 * uint64_t(average_bytes_per_second)) {}
  // Scans a packet's `count` bytes as signed 16-bit little-endian words, from the start up to the first loud
  // word; null `bytes` stands for zeros. True when the packet is to be queued.
  bool pass(const uint8_t* bytes, size_t count);

 private:
  uint64_t quiet_ = 0;
  uint64_t limit_;
};

// Input thread: the queue takes packets while it holds less than this much input. The latency cap keeps it
// far below whenever the output thread takes packets; the limit only bounds a queue that nobody empties (an
// output device that was lost).
constexpr uint32_t max_queued_seconds = 5;
inline bool queue_has_room(uint64_t queued_input_frames, uint32_t capture_rate) {
  return queued_input_frames < uint64_t(max_queued_seconds) * capture_rate;
}

// The latency cap: how many of the oldest packets (`packets` oldest first, each with `input_frames`) to
// destroy. None until the queue holds a third of a second of input; then all but the fewest newest packets
// that together hold at least a quarter of a second.
template <class packet_list_t>
size_t packets_past_latency_cap(const packet_list_t& packets, uint32_t capture_rate) {
  uint64_t sum = 0;
  for (const auto& p : packets) sum += p->input_frames;
  if (sum < capture_rate / 3) return 0;
  sum = 0;
  for (size_t i = packets.size(); i-- > 0;) {
    sum += packets[i]->input_frames;
    if (sum >= capture_rate / 4) return i;
  }
  return 0;
}

// Pre-buffering ends once the queued packets hold more than a quarter of a second of output.
inline bool prebuffer_done(uint64_t queued_output_frames, uint32_t output_rate) {
  return queued_output_frames > output_rate / 4;
}

// Frames copied from a packet into room for `space` frames; the rest stays for the next buffer.
inline uint32_t frames_to_copy(uint32_t frames, uint32_t consumed, uint32_t space) {
  return std::min(frames - consumed, space);
}

// The input thread's sleep after each packet: the device period (100-ns units) / 50 ms, so 0 (a bare yield)
// below 50 ms.
inline DWORD input_sleep_ms(int64_t device_period) { return device_period > 0 ? DWORD(device_period / 500000) : 0; }
// The WASAPI loop's sleep after a buffer: a tenth of the time the written frames last.
inline DWORD wasapi_sleep_ms(uint32_t written_frames, uint32_t rate) {
  return rate ? DWORD(uint64_t(written_frames) * 1000 / rate / 10) : 0;
}

// DirectSound loop over a buffer of `buffer_bytes` in four quarters of whole frames. The quarter to fill
// next for play and write cursors: 0 when [3q, B) is free of both (filled up to B), else 1 for [0, q) (up
// to q), 2 for [q, 2q), 3 for [2q, 3q); -1 when none is free.
int dsound_quarter_to_fill(uint32_t play, uint32_t write, uint32_t buffer_bytes);
// Where filling quarter choice `k` ends: B for 0, else k quarters.
uint32_t dsound_fill_end(int k, uint32_t buffer_bytes);
// The quarter recorded after a fill: `k`, or the one before it when the queue ran dry so that it is chosen
// again.
inline int dsound_last_quarter(int k, bool queue_ran_dry) { return queue_ran_dry ? (k + 3) % 4 : k; }
// Bytes until the play cursor leaves the quarter before the next one to fill, by the recorded quarter.
uint32_t dsound_wait_bytes(int last_quarter, uint32_t play, uint32_t buffer_bytes);
// Half the time `wait_bytes` of the output format last, in milliseconds.
DWORD dsound_sleep_ms(uint32_t wait_bytes, uint32_t block_align, uint32_t rate);
inline uint32_t dsound_next_write_offset(uint32_t offset, uint32_t written_frames, uint32_t block_align,
                                         uint32_t buffer_bytes) {
  return uint32_t((uint64_t(offset) + uint64_t(written_frames) * block_align) % buffer_bytes);
}

}  // namespace g_t
