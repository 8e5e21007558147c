// The audio engine's streaming rules. Any thread.
#include "ch_div/engine/stream_rules.h"

namespace g_t {

// The count runs across packets and stops at the limit, so the packet that reaches it is already
// refused. A loud word resets it and ends the scan, leaving the quiet words behind it uncounted;
// an odd last byte is ignored.
bool silence_gate_t::pass(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i + 1 < count; i += 2) {
    const int16_t word = bytes ? static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8) : 0;
    if (word >= 10 || word <= -10) {
      quiet_ = 0;
      break;
    }
    if (quiet_ < limit_) ++quiet_;
  }
  return quiet_ < limit_;
}

// With B = 4000, cursors at 500 and 900 give 0, and at 3900 and 100 they give 2. The same answer
// repeats while the cursors stay put, so render_dsound_pass compares it with last_quarter.
int dsound_quarter_to_fill(uint32_t play, uint32_t write, uint32_t buffer_bytes) {
  const uint32_t q = buffer_bytes / 4;
  auto is_free = [&](uint32_t begin, uint32_t end) {
    return !(begin <= play && play < end) && !(begin <= write && write < end);
  };
  if (is_free(3 * q, buffer_bytes)) return 0;
  if (is_free(0, q)) return 1;
  if (is_free(q, 2 * q)) return 2;
  if (is_free(2 * q, 3 * q)) return 3;
  return -1;
}

uint32_t dsound_fill_end(int k, uint32_t buffer_bytes) { return k == 0 ? buffer_bytes : uint32_t(k) * (buffer_bytes / 4); }

uint32_t dsound_wait_bytes(int last_quarter, uint32_t play, uint32_t buffer_bytes) {
  const uint32_t q = buffer_bytes / 4;
  switch (last_quarter) {
    case 0: return play <= q ? q - play : 0;
    case 1: return q <= play && play <= 2 * q ? 2 * q - play : 0;
    case 2: return 2 * q <= play && play <= 3 * q ? 3 * q - play : 0;
    case 3: return play >= 3 * q || play == 0 ? buffer_bytes - play : 0;
    default: return 0;
  }
}

// The factor is 500 instead of 1000 to halve the time: 19200 bytes at 4 bytes per frame and 48000
// Hz last 100 ms and give 50.
DWORD dsound_sleep_ms(uint32_t wait_bytes, uint32_t block_align, uint32_t rate) {
  if (!block_align || !rate) return 0;
  return DWORD(uint64_t(wait_bytes) * 500 / block_align / rate);
}

}  // namespace g_t
