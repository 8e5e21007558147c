// The renderer in-process over the test's own endpoint, fed by the harness as a playback process would:
// which formats it asks for in exclusive mode and when it falls back to shared mode, where on the device
// clock it places a packet that is early or late, and what the gain stages do to float output. Test thread
// (the renderer's window lives on it); the renderer's threads run as in the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

// DirectShow's headers come before the audio client's, which would declare some of their types first.
#include "tests/playback/playback_test_support.h"
#include "playback/renderer/renderer.h"
#include "tests/playback/fake_endpoint.h"
#include "tests/playback/renderer_harness.h"
#include "tests/playback/test_profiles.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

constexpr uint32_t rate = 48000;
constexpr DWORD play_wait_ms = 20000;
// A packet in time: due 2 s after the device clock. The renderer waits for its player's clock until 125 ms
// before it, so a loaded machine that takes long to push it does not make it late.
constexpr int64_t in_time = 20000000;

// A renderer over a fake endpoint, with one channel open.
struct fake_run_t {
  com_scope_t com;
  fake_endpoint_t* endpoint;
  std::atomic<int> exits{0};
  std::unique_ptr<g_t::renderer_t> renderer;
  std::unique_ptr<renderer_link_t> link;

  std::wstring app;

  fake_run_t(fake_endpoint_table_t table, bool shared) : endpoint(fake_endpoint_t::create(std::move(table))) {
    static std::atomic<int> counter{0};
    app = L"vt_rfake_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(counter++);
    g_t::com_ptr_t<IMMDevice> device(endpoint);
    renderer = std::make_unique<g_t::renderer_t>(
        app, [device](int index) { return index == 0 ? device : g_t::com_ptr_t<IMMDevice>(); }, [this] { ++exits; });
    link = std::make_unique<renderer_link_t>(app, renderer->window_handle());
    opened = link->open(0, shared);
  }
  ~fake_run_t() {
    link.reset();  // the player goes first, as in the process
    renderer.reset();
    endpoint->Release();
  }
  bool opened = false;

  // The channel queues a packet after its reply, before it reads the next command: one more exchange makes
  // sure every packet pushed so far is queued (or already played).
  void settle() { link->ask_u32(g_t::renderer_cmd_is_shared); }

  // Every frame written so far, as 16-bit stereo.
  std::vector<int16_t> frames16() {
    const std::vector<uint8_t> bytes = endpoint->written();
    std::vector<int16_t> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
  }
};

fake_endpoint_table_t pcm16_only() { return {{pcm_format(2, rate, 16)}, float_mix_format(2, rate), true}; }

// Packet frames that say where they come from: the left sample is (index % 30000) + 1, never 0, the right one
// tag x 1000 + index / 30000.
std::vector<uint8_t> marked_frames(int tag, uint32_t count) {
  std::vector<uint8_t> out(size_t(count) * 4);
  for (uint32_t k = 0; k < count; ++k) {
    const int16_t l = static_cast<int16_t>(k % 30000 + 1), r = static_cast<int16_t>(tag * 1000 + k / 30000);
    std::memcpy(&out[size_t(k) * 4], &l, 2);
    std::memcpy(&out[size_t(k) * 4 + 2], &r, 2);
  }
  return out;
}

struct marked_t {
  bool found = false;
  size_t position = 0;  // frame of the device stream
  int tag = 0;
  int64_t index = 0;    // frame of the packet
};

// The first frame of a marked packet in what was written.
marked_t first_marked(const std::vector<int16_t>& s) {
  marked_t m;
  for (size_t f = 0; f + 1 < s.size(); f += 2) {
    if (s[f] != 0) {
      m.found = true;
      m.position = f / 2;
      m.tag = s[f + 1] / 1000;
      m.index = int64_t(s[f + 1] % 1000) * 30000 + s[f] - 1;
      return m;
    }
  }
  return m;
}

// The renderer's frame position of a clock time, by its own integer steps.
int64_t position_of(int64_t time) { return time / 10000 * rate / 1000; }

TEST(renderer_device, exclusive_mode_retries_24_bit_samples_in_the_other_container) {
  struct case_t {
    const char* name;
    g_t::wave_format_t stream, device;
    std::vector<g_t::wave_format_t> asked;
  } cases[] = {
      {"24-in-32 device, 24-in-24 stream: one retry", pcm_format(2, rate, 24, 24, true), pcm_format(2, rate, 32, 24, true),
       {pcm_format(2, rate, 24, 24, true), pcm_format(2, rate, 32, 24, true)}},
      {"24-in-24 device, 24-in-32 stream: the second retry", pcm_format(2, rate, 32, 24, true),
       pcm_format(2, rate, 24, 24, true), {pcm_format(2, rate, 32, 24, true), pcm_format(2, rate, 24, 24, true)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    fake_run_t run({{c.device}, float_mix_format(2, rate), true}, false);
    ASSERT_TRUE(run.opened);
    // Command 15 opens the client for the format it names.
    EXPECT_EQ(run.link->set_format(g_t::as_format(c.stream)), 1u);
    std::vector<g_t::wave_format_t> asked;
    for (const fake_try_t& t : run.endpoint->tries())
      if (t.exclusive && !t.initialise) asked.push_back(t.format);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(run.endpoint->stream_format(), c.device);
    EXPECT_EQ(run.link->ask_u32(g_t::renderer_cmd_is_shared), 0u);

    // The stream's samples reach the device in its container, every frame of the packet from where it starts
    // playing (a loaded machine may leave it less than 100 ms ahead of the device, which skips its start).
    const uint32_t in_size = g_t::as_format(c.stream)->wBitsPerSample / 8;
    const uint32_t frames = rate / 2;
    std::vector<uint8_t> packet(size_t(frames) * 2 * in_size);
    std::vector<int32_t> values(size_t(frames) * 2);
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = int32_t((i + 1) * 83) * ((i & 1) ? -1 : 1);  // distinct 24-bit values, never 0
      const uint32_t u = static_cast<uint32_t>(values[i]) << (in_size == 4 ? 8 : 0);
      for (uint32_t b = 0; b < in_size; ++b) packet[i * in_size + b] = static_cast<uint8_t>(u >> (8 * b));
    }
    run.link->start_time = *run.link->device_time() + in_time;
    ASSERT_EQ(run.link->push(packet, 0, frame_time(frames, rate)), 1u);
    const uint32_t out_size = g_t::as_format(c.device)->wBitsPerSample / 8;
    std::vector<uint8_t> w;
    size_t first = 0;
    auto found = [&] {
      w = run.endpoint->written();
      for (first = 0; first + out_size <= w.size(); first += out_size)
        if (std::any_of(&w[first], &w[first] + out_size, [](uint8_t b) { return b != 0; })) return true;
      return false;
    };
    auto sample_at = [&](size_t i) {
      uint32_t u = 0;
      for (uint32_t b = 0; b < out_size; ++b) u |= uint32_t(w[first + i * out_size + b]) << (8 * b);
      return out_size == 4 ? static_cast<int32_t>(u) >> 8 : static_cast<int32_t>(u << 8) >> 8;
    };
    ASSERT_TRUE(wait_until(play_wait_ms, [&] { return found() && w.size() >= first + values.size() * out_size; }));
    // Each sample written names its place in the packet. They follow in order, a left one first, each as it
    // was sent; only a skip ahead (when the packet fell less than 100 ms ahead of the device) may leave
    // some out, and at least half the packet plays.
    size_t next = 0, played = 0, skips = 0;
    for (size_t i = 0; first + (i + 1) * out_size <= w.size() && next < values.size(); ++i) {
      const int32_t got = sample_at(i);
      if (got == 0) break;  // the silence after the packet
      const size_t at = size_t(std::abs(got) / 83 - 1);
      ASSERT_LT(at, values.size()) << "sample " << i;
      ASSERT_EQ(got, values[at]) << "sample " << i;
      ASSERT_GE(at, next) << "sample " << i;
      ASSERT_EQ((at - next) % 2, 0u) << "sample " << i;
      if (at != next) ++skips;
      next = at + 1;
      ++played;
    }
    EXPECT_EQ(next, values.size());
    EXPECT_GE(played, values.size() / 2);
    EXPECT_LE(skips, 2u);
  }
}

TEST(renderer_device, without_exclusive_mode_it_plays_shared_in_the_device_format_or_not_at_all) {
  const g_t::wave_format_t stream = pcm_format(2, rate, 16);
  {
    SCOPED_TRACE("shared mode takes the device format");
    fake_run_t run({{}, float_mix_format(2, rate), true}, false);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.link->set_format(g_t::as_format(stream)), 1u);
    const std::vector<fake_try_t> tries = run.endpoint->tries();
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_TRUE(tries[0].exclusive);
    EXPECT_FALSE(tries[0].accepted);
    EXPECT_EQ(tries[0].format, stream);
    EXPECT_FALSE(tries[1].exclusive);
    EXPECT_EQ(tries[1].format, float_mix_format(2, rate));
    EXPECT_TRUE(tries[2].initialise && tries[2].accepted);
    EXPECT_EQ(run.link->ask_u32(g_t::renderer_cmd_is_shared), 1u);
    EXPECT_EQ(run.link->ask_u32(g_t::renderer_cmd_is_shared_volume), 0u);  // asked for exclusive
  }
  {
    SCOPED_TRACE("shared mode refused: init fails and the packets age out");
    fake_run_t run({{}, float_mix_format(2, rate), false}, false);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.link->set_format(g_t::as_format(stream)), 0u);
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(run.link->push(sine16(rate, 1000, 0.25, i * 480, 480), frame_time(i * 480, rate),
                               frame_time((i + 1) * 480, rate)),
                1u);
    run.settle();
    EXPECT_TRUE(wait_until(play_wait_ms, [&] { return run.renderer->queued_packets(run.link->id()) == 0; }));
    EXPECT_EQ(run.endpoint->frames_written(), 0u);
  }
}

TEST(renderer_device, float_output_is_scaled_as_floats_with_and_without_the_dsp) {
  struct case_t {
    bool dsp;
    double soft_gain;
  } cases[] = {{false, 1.0}, {false, 0.5}, {true, 1.0}, {true, 0.5}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.dsp ? "with" : "without") << " the DSP, soft gain " << c.soft_gain);
    // Shared mode at the DSP's rate and channels: the DSP hands over its 80-bit frames.
    fake_run_t run({{}, float_mix_format(2, rate), true}, true);
    ASSERT_TRUE(run.opened);
    if (c.dsp) {
      player_audio_output_t output(L"profile");
      output.kind = player_audio_output_t::ch_div_kind;
      output.params = unity_two_way(16, 1);
      ASSERT_EQ(run.link->set_audio_output(g_t::renderer_cmd_set_audio_output, output), 1u);
    }
    ASSERT_EQ(run.link->set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
    ASSERT_EQ(run.link->set_f64(g_t::renderer_cmd_set_soft_gain, c.soft_gain), 1u);
    run.link->start_time = *run.link->device_time() + in_time;
    const uint32_t frames = 480, packets = 50;
    for (uint32_t i = 0; i < packets; ++i)
      ASSERT_EQ(run.link->push(sine16(rate, 1000, 0.25, i * frames, frames), frame_time(i * frames, rate),
                               frame_time((i + 1) * frames, rate)),
                1u);
    run.settle();
    ASSERT_TRUE(wait_until(play_wait_ms, [&] { return run.renderer->queued_packets(run.link->id()) == 0; }));
    ASSERT_EQ(run.endpoint->stream_format(), float_mix_format(2, rate));
    const std::vector<uint8_t> w = run.endpoint->written();
    double peak = 0;
    for (size_t i = 0; i + 4 <= w.size(); i += 4) {
      float f;
      std::memcpy(&f, &w[i], 4);
      ASSERT_TRUE(std::isfinite(f));
      peak = std::max(peak, double(std::fabs(f)));
    }
    EXPECT_NEAR(peak, 0.25 * c.soft_gain, 0.25 * c.soft_gain * 0.05);
  }
}

TEST(renderer_device, a_packet_far_ahead_waits_in_silence_until_125_ms_before_it) {
  fake_run_t run(pcm16_only(), false);
  ASSERT_TRUE(run.opened);
  // The packet brings its format: the device clock stands at 0 until the renderer opens the client for it.
  const g_t::wave_format_t pcm16 = pcm_format(2, rate, 16);
  ASSERT_EQ(run.link->push(marked_frames(1, rate / 2), 10000000, 15000000, g_t::as_format(pcm16)), 1u);
  marked_t m;
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return (m = first_marked(run.frames16())).found; }));
  EXPECT_EQ(run.endpoint->stream_format(), pcm16);
  EXPECT_EQ(m.tag, 1);
  EXPECT_GT(run.link->clock_asks.load(), 0);
  // Silence up to 125 ms before the packet by the player's clock, never beyond it (the packet would then be
  // less than 100 ms ahead of the device, and its start skipped), then the packet at once, from its start.
  EXPECT_EQ(m.index, 0);
  EXPECT_GE(int64_t(m.position), rate - rate * 125 / 1000);
  EXPECT_LE(int64_t(m.position), rate - rate * 125 / 1000 + rate / 1000);
}

// An item's end as its player makes it, once every packet is in the endpoint buffer: the graph stops, or
// the player's process ends with the item and its pipes break. Either way the buffer plays out before
// the stream stops (and before the renderer, left without players, ends).
TEST(renderer_device, an_items_end_after_its_last_packet_was_written_lets_the_buffer_play_out_first) {
  for (const bool player_goes : {false, true}) {
    SCOPED_TRACE(player_goes ? "the player goes" : "the graph stops");
    fake_run_t run(pcm16_only(), false);
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(run.link->set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
    ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_start), 1u);
    run.link->start_time = *run.link->device_time() + in_time;
    ASSERT_EQ(run.link->push(marked_frames(5, rate / 2), 0, 5000000), 1u);
    ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
    run.settle();
    ASSERT_TRUE(wait_until(play_wait_ms, [&] { return run.renderer->queued_packets(run.link->id()) == 0; }));
    if (player_goes) {
      run.link.reset();
      ASSERT_TRUE(wait_until(play_wait_ms, [&] { return run.exits > 0; })) << "the renderer ends with its last player";
    } else {
      ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_stop), 1u);
    }
    const marked_t m = first_marked(run.frames16());
    ASSERT_TRUE(m.found);
    EXPECT_GE(run.endpoint->frames_played(), m.position + rate / 2) << "the item's last frames were cut off";
  }
}

TEST(renderer_device, a_packet_150_ms_late_starts_200_ms_ahead_of_the_device) {
  fake_run_t run(pcm16_only(), false);
  ASSERT_TRUE(run.opened);
  ASSERT_EQ(run.link->set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
  const int64_t start_time = *run.link->device_time() - 1500000;
  run.link->start_time = start_time;
  ASSERT_EQ(run.link->push(marked_frames(2, rate), 0, 10000000), 1u);
  marked_t m;
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return (m = first_marked(run.frames16())).found; }));
  EXPECT_EQ(m.tag, 2);
  // The frame written at device position p is the one due at p + 200 ms (to the clock's millisecond).
  const int64_t due_here = int64_t(m.position) + rate / 5 - position_of(start_time);
  EXPECT_LE(m.index, due_here);
  EXPECT_GE(m.index, due_here - int64_t(rate) / 1000);
}

TEST(renderer_device, a_packet_wholly_behind_the_device_is_dropped_and_the_next_one_plays) {
  fake_run_t run(pcm16_only(), false);
  ASSERT_TRUE(run.opened);
  ASSERT_EQ(run.link->set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
  // Its 100 ms ended 300 ms before the device position.
  run.link->start_time = *run.link->device_time() - 4000000;
  ASSERT_EQ(run.link->push(marked_frames(3, 4800), 0, 1000000), 1u);
  run.settle();
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return run.renderer->queued_packets(run.link->id()) == 0; }));
  ASSERT_EQ(run.link->start_run(*run.link->device_time() + in_time), 1u);
  ASSERT_EQ(run.link->push(marked_frames(4, rate / 2), 0, 5000000), 1u);
  marked_t m;
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return (m = first_marked(run.frames16())).found; }));
  EXPECT_EQ(m.tag, 4);
  // From its start, unless a loaded machine left it less than 100 ms ahead of the device.
  EXPECT_LT(m.index, rate / 4);
}

}  // namespace

namespace {

// The last frame of packets tagged `tag` in what was written; SIZE_MAX when there is none.
size_t last_of_tag(const std::vector<int16_t>& s, int tag) {
  size_t last = SIZE_MAX;
  for (size_t f = 0; f + 1 < s.size(); f += 2)
    if (s[f] != 0 && s[f + 1] / 1000 == tag) last = f / 2;
  return last;
}

// The first frame of packets tagged `tag`; SIZE_MAX when there is none.
size_t first_of_tag(const std::vector<int16_t>& s, int tag) {
  for (size_t f = 0; f + 1 < s.size(); f += 2)
    if (s[f] != 0 && s[f + 1] / 1000 == tag) return f / 2;
  return SIZE_MAX;
}

constexpr int64_t part = 5000000;  // 0.5 s, each player's sound

// The first player's part (tag 1) queued, and a second player (tag 2), its sound due right where the
// first's ends, paused once it has queued its own part.
void queue_first_and_hold_second(fake_run_t& run, renderer_link_t& second) {
  const g_t::wave_format_t pcm16 = pcm_format(2, rate, 16);
  ASSERT_EQ(run.link->set_format(g_t::as_format(pcm16)), 1u);
  ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_start), 1u);
  run.link->start_time = *run.link->device_time() + in_time;
  ASSERT_EQ(run.link->push(marked_frames(1, rate / 2), 0, part), 1u);
  run.settle();
  ASSERT_TRUE(second.open(0, false));
  second.start_time = run.link->start_time + part;
  ASSERT_EQ(second.set_format(g_t::as_format(pcm16)), 1u);
  ASSERT_EQ(second.push(marked_frames(2, rate / 2), 0, part), 1u);
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return second.pauses.load() == 1; }));
}

}  // namespace

// A prepared second player waits behind the first; what the first does once its packets are queued decides
// whether the renderer lets the second run. An empty queue alone (after a seek's flush, or a source that
// stalls) is no end: only the first player's end mark with its queue drained, or its going, hands over.
// A first player that stops after its end mark but before its queue has drained (the main program saw the
// item's end on a clock that ran ahead) leaves the stream running for the second.
TEST(renderer_device, the_next_player_runs_once_the_first_has_ended_and_drained_or_is_gone) {
  enum class then_t { flush, stall, end_mark, end_mark_then_stop, gone };
  const struct {
    const char* name;
    then_t then;
    bool hands_over;
  } cases[] = {{"flush", then_t::flush, false},
               {"1 s without packets", then_t::stall, false},
               {"end mark, drained", then_t::end_mark, true},
               {"end mark, then a stop before the queue drained", then_t::end_mark_then_stop, true},
               {"player gone", then_t::gone, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_run_t run(pcm16_only(), false);
    ASSERT_TRUE(run.opened);
    renderer_link_t second(run.app, run.renderer->window_handle());
    ASSERT_NO_FATAL_FAILURE(queue_first_and_hold_second(run, second));

    switch (c.then) {
      case then_t::flush:
        ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_flush), 1u);
        break;
      case then_t::stall:
        break;
      case then_t::end_mark:
        ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
        break;
      case then_t::end_mark_then_stop:
        ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
        ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_stop), 1u);
        break;
      case then_t::gone:
        run.link->close();
        break;
    }
    // A second past the first player's end on the device clock.
    const int64_t after = run.link->start_time + part + 10000000;
    const auto device_past = [&](int64_t t) {
      return wait_until(play_wait_ms, [&] { return run.renderer->device_time.load() >= t; });
    };
    ASSERT_TRUE(device_past(after));
    EXPECT_EQ(second.runs_on_u_gt.load(), c.hands_over ? 1 : 0);
    if (c.then == then_t::end_mark || c.then == then_t::end_mark_then_stop) {
      ASSERT_TRUE(wait_until(play_wait_ms, [&] { return last_of_tag(run.frames16(), 2) != SIZE_MAX; }));
      const std::vector<int16_t> s = run.frames16();
      EXPECT_EQ(first_of_tag(s, 2), last_of_tag(s, 1) + 1) << "the second follows the first's last frame";
    }
    if (c.then == then_t::stall) {
      // The stalled item ends after all: then the second runs.
      ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
      EXPECT_TRUE(wait_until(play_wait_ms, [&] { return second.runs_on_u_gt.load() == 1; }));
    }
  }
}

// At the hand-over the prepared player is told to run, which on a busy machine takes it a while, and its
// start time is then the one it answers. Its held packets follow the first player's last frame at once:
// the device never waits for that answer (it ran dry for as long as the player took).
TEST(renderer_device, a_held_player_slow_to_answer_at_the_hand_over_leaves_the_device_no_hole) {
  fake_run_t run(pcm16_only(), false);
  ASSERT_TRUE(run.opened);
  renderer_link_t second(run.app, run.renderer->window_handle());
  second.start_answer_delay_ms = 400;
  ASSERT_NO_FATAL_FAILURE(queue_first_and_hold_second(run, second));

  const uint64_t starved_before = run.endpoint->frames_starved();
  ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return last_of_tag(run.frames16(), 2) != SIZE_MAX; }));
  ASSERT_TRUE(wait_until(play_wait_ms, [&] { return run.renderer->queued_packets(second.id()) == 0; }));
  const std::vector<int16_t> s = run.frames16();
  EXPECT_EQ(first_of_tag(s, 2), last_of_tag(s, 1) + 1) << "the second follows the first's last frame";
  EXPECT_EQ(last_of_tag(s, 2) - first_of_tag(s, 2) + 1, rate / 2) << "the whole of the second";
  EXPECT_TRUE(wait_until(play_wait_ms, [&] { return second.runs_on_u_gt.load() == 1; }));
  // A loaded machine may hold the render thread up for a moment; waiting for the player's answers kept the
  // device dry for more than a second.
  EXPECT_LT(run.endpoint->frames_starved() - starved_before, rate / 4) << "frames of time the device ran dry";
}

// The player stops right after its end mark while packets still wait, as at an item's end whose last
// packets the render thread had not yet written: they play out before the stop's reply. With seconds of
// sound still queued the stop is one before the item's end, and at once.
TEST(renderer_device, a_stop_at_the_end_mark_plays_the_last_queued_packets_out_and_an_earlier_stop_does_not) {
  const struct {
    const char* name;
    uint32_t packet_frames;  // each of four packets
    bool plays_out;
  } cases[] = {{"200 ms queued", rate / 20, true}, {"2 s queued", rate / 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_run_t run(pcm16_only(), false);
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(run.link->set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
    ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_start), 1u);
    // Due 240 ms ahead of the device: written at once as the endpoint buffer makes room, never late (the
    // silence written before the first packet comes moves the device on, and a packet less than 100 ms
    // ahead loses its start), and not so far ahead that the renderer waits for the player's clock.
    run.link->start_time = *run.link->device_time() + 2400000;
    const uint32_t total = c.packet_frames * 4;
    const std::vector<uint8_t> frames = marked_frames(6, total);
    const size_t bytes = size_t(c.packet_frames) * 4;
    const int64_t length = int64_t(c.packet_frames) * 10000000 / rate;
    for (size_t k = 0; k < 4; ++k) {
      const auto from = frames.begin() + ptrdiff_t(k * bytes);
      const std::vector<uint8_t> packet(from, from + ptrdiff_t(bytes));
      ASSERT_EQ(run.link->push(packet, int64_t(k) * length, int64_t(k + 1) * length), 1u);
    }
    ASSERT_TRUE(run.link->send(player_request_t(g_t::renderer_cmd_end_of_stream)));
    ASSERT_EQ(run.link->ask_u32(g_t::renderer_cmd_stop), 1u);
    const std::vector<int16_t> s = run.frames16();
    uint32_t written = 0;
    for (size_t f = 0; f + 1 < s.size(); f += 2) written += s[f] != 0 && s[f + 1] / 1000 == 6;
    if (c.plays_out) {
      EXPECT_EQ(written, total) << "the item's last packets were cut off";
      const size_t last = last_of_tag(s, 6);
      ASSERT_NE(last, SIZE_MAX);
      EXPECT_GE(run.endpoint->frames_played(), last + 1) << "the stop did not let the buffer play out";
    } else {
      EXPECT_LT(written, total) << "a stop long before the end waited for the queue";
    }
  }
}
