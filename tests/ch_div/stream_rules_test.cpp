// The audio engine's streaming thresholds and schedules, without devices: the silence gate, the queue limit,
// the latency cap, the end of pre-buffering, the copy split, the sleeps and the DirectSound quarters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ch_div/engine/stream_rules.h"

namespace {

// 48 kHz stereo in 32-bit samples: four 16-bit words a frame, ten seconds = 1920000 words.
constexpr uint32_t capture_bytes_per_second = 48000 * 8;
constexpr size_t packet_bytes = 480 * 8;

std::vector<uint8_t> words(std::initializer_list<int16_t> pattern, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  auto it = pattern.begin();
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const uint16_t w = static_cast<uint16_t>(*it);
    out[i] = uint8_t(w);
    out[i + 1] = uint8_t(w >> 8);
    if (++it == pattern.end()) it = pattern.begin();
  }
  return out;
}

TEST(silence_gate, closes_after_ten_seconds_of_words_within_nine_and_reopens_on_the_first_louder_word) {
  g_t::silence_gate_t gate(capture_bytes_per_second);
  const std::vector<uint8_t> quiet = words({9, -9, 0, 3}, packet_bytes);
  // 1920 words a packet: the 1000th packet completes ten seconds.
  for (int i = 1; i < 1000; ++i) ASSERT_TRUE(gate.pass(quiet.data(), quiet.size())) << i;
  EXPECT_FALSE(gate.pass(quiet.data(), quiet.size()));
  EXPECT_FALSE(gate.pass(quiet.data(), quiet.size()));
  // Packets flagged silent count as zeros.
  EXPECT_FALSE(gate.pass(nullptr, packet_bytes));

  struct case_t {
    const char* label;
    int16_t loud;
  } louder[] = {{"10", 10}, {"-10", -10}, {"full scale", -32768}};
  for (auto& k : louder) {
    g_t::silence_gate_t closed(capture_bytes_per_second);
    for (int i = 0; i < 1000; ++i) closed.pass(nullptr, packet_bytes);
    ASSERT_FALSE(closed.pass(quiet.data(), quiet.size())) << k.label;
    // One loud word at the end of a quiet packet opens the gate again.
    std::vector<uint8_t> last = quiet;
    last[packet_bytes - 2] = uint8_t(uint16_t(k.loud));
    last[packet_bytes - 1] = uint8_t(uint16_t(k.loud) >> 8);
    EXPECT_TRUE(closed.pass(last.data(), last.size())) << k.label;
    EXPECT_TRUE(closed.pass(quiet.data(), quiet.size())) << k.label;
  }

  // The scan ends at the loud word: the quiet words after it start no count.
  g_t::silence_gate_t g(capture_bytes_per_second);
  const std::vector<uint8_t> loud_first = words({100, 0, 0, 0}, packet_bytes);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(g.pass(loud_first.data(), loud_first.size()));
}

struct packet_t {
  uint32_t input_frames;
};
std::vector<std::unique_ptr<packet_t>> queue_of(std::vector<uint32_t> frames) {
  std::vector<std::unique_ptr<packet_t>> q;
  for (uint32_t f : frames) q.push_back(std::make_unique<packet_t>(packet_t{f}));
  return q;
}

TEST(latency_cap, triggers_at_a_third_of_a_second_and_keeps_the_newest_quarter) {
  struct case_t {
    const char* label;
    std::vector<uint32_t> frames;
    size_t dropped;
  } cases[] = {
      {"15840 frames", std::vector<uint32_t>(33, 480), 0},
      // 16320 frames: the newest 25 packets hold 12000.
      {"16320 frames", std::vector<uint32_t>(34, 480), 9},
      {"16000 frames exactly", {4000, 6000, 6000}, 1},
      {"the oldest is needed for a quarter", {10000, 6000}, 0},
      {"a long queue", std::vector<uint32_t>(100, 480), 75},
      {"empty", {}, 0},
  };
  for (auto& k : cases) EXPECT_EQ(g_t::packets_past_latency_cap(queue_of(k.frames), 48000), k.dropped) << k.label;
}

TEST(stream_rules, thresholds_and_sleeps) {
  EXPECT_FALSE(g_t::prebuffer_done(12000, 48000));
  EXPECT_TRUE(g_t::prebuffer_done(12001, 48000));
  EXPECT_TRUE(g_t::queue_has_room(5 * 48000 - 1, 48000));
  EXPECT_FALSE(g_t::queue_has_room(5 * 48000, 48000));

  struct sleep_t {
    uint32_t written, rate;
    DWORD ms;
  } wasapi[] = {{480, 48000, 1}, {4800, 48000, 10}, {0, 48000, 0}, {479, 48000, 0}, {44100, 44100, 100}};
  for (auto& k : wasapi) EXPECT_EQ(g_t::wasapi_sleep_ms(k.written, k.rate), k.ms) << k.written;

  struct period_t {
    int64_t period;
    DWORD ms;
  } input[] = {{100000, 0}, {30000, 0}, {499999, 0}, {500000, 1}, {1000000, 2}};
  for (auto& k : input) EXPECT_EQ(g_t::input_sleep_ms(k.period), k.ms) << k.period;

  struct split_t {
    uint32_t frames, consumed, space, n;
  } splits[] = {{2000, 0, 1500, 1500}, {2000, 1500, 1500, 500}, {480, 0, 1500, 480}, {480, 100, 380, 380}};
  for (auto& k : splits) EXPECT_EQ(g_t::frames_to_copy(k.frames, k.consumed, k.space), k.n) << k.frames << "/" << k.consumed;
}

TEST(dsound_schedule, quarters_waits_and_offsets_of_a_6000_frame_buffer) {
  // 6000 frames of 8 channels in 3 bytes at 48 kHz: quarters of 1500 frames.
  constexpr uint32_t ba = 24, b = 6000 * ba, q = b / 4;
  struct quarter_t {
    const char* label;
    uint32_t play, write;
    int k;
  } quarters[] = {
      {"both cursors in the first quarter", 100, 2000, 0},
      {"cursors in the last quarter", 3 * q + 10, 3 * q + 2000, 1},
      {"last and first quarter", 3 * q + 10, 100, 2},
      {"first and last quarter", 100, 3 * q + 10, 2},
      {"play in the second, write in the third", q + 10, 2 * q + 10, 0},
      {"play in the last, write in the second", 3 * q, q, 1},
  };
  for (auto& k : quarters) EXPECT_EQ(g_t::dsound_quarter_to_fill(k.play, k.write, b), k.k) << k.label;

  EXPECT_EQ(g_t::dsound_fill_end(0, b), b);
  EXPECT_EQ(g_t::dsound_fill_end(1, b), q);
  EXPECT_EQ(g_t::dsound_fill_end(3, b), 3 * q);
  EXPECT_EQ(g_t::dsound_last_quarter(2, false), 2);
  EXPECT_EQ(g_t::dsound_last_quarter(2, true), 1);
  EXPECT_EQ(g_t::dsound_last_quarter(0, true), 3);

  struct wait_t {
    int last;
    uint32_t play, bytes;
  } waits[] = {
      {0, 100, q - 100}, {0, q, 0},         {0, q + 1, 0},       {1, q + 100, q - 100}, {1, 10, 0},
      {2, 2 * q, q},     {3, 3 * q + 24, q - 24}, {3, 0, b},     {3, 100, 0},
  };
  for (auto& k : waits) EXPECT_EQ(g_t::dsound_wait_bytes(k.last, k.play, b), k.bytes) << k.last << " " << k.play;
  // Half the time the wait lasts: a quarter of 1500 frames lasts 31.25 ms.
  EXPECT_EQ(g_t::dsound_sleep_ms(q, ba, 48000), 15u);
  EXPECT_EQ(g_t::dsound_sleep_ms(b, ba, 48000), 62u);

  // The first fill covers [3q, B) and wraps the offset to 0; a short fill leaves it inside the quarter.
  EXPECT_EQ(g_t::dsound_next_write_offset(3 * q, 1500, ba, b), 0u);
  EXPECT_EQ(g_t::dsound_next_write_offset(0, 500, ba, b), 500 * ba);
  EXPECT_EQ(g_t::dsound_next_write_offset(q, 4500, ba, b), 0u);
}

}  // namespace
