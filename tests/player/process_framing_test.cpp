// What the player client writes on the pipe, byte for byte as the stand-in logged it, and the order of
// the poll's requests for each kind of output; test thread (waited forms run on the spot).
#include <gtest/gtest.h>

#include <functional>

#include "tests/player/process_support.h"

namespace {

using namespace player_test;
using playback_test::player_request_t;

using lines_t = std::vector<std::string>;

// Turns bare request codes into the lines the log should hold. Nothing but the code is filled in,
// so this suits only requests without arguments, as those of the poll are.
lines_t poll_lines(const std::vector<uint32_t>& codes) {
  lines_t out;
  for (uint32_t c : codes) out.push_back(line(player_request_t(c)));
  return out;
}

// The poll of a plain output that is not muted (the stand-in's answers without a graph).
const std::vector<uint32_t> plain_poll = {2, 3, 4, 20, 19, 19, 16, 22, 27, 26};

// The tests put this output through serialize() themselves and expect the result as the request's
// block. The rows therefore check how the block is framed in the request, while the layout inside
// it is whatever serialize() writes.
player_audio_output_t ch_div_output() {
  player_audio_output_t o(L"two way");
  o.kind = player_audio_output_t::ch_div_kind;
  o.params.output = L"Wasapi: velkin_stereo";
  o.volume = -1200;
  o.mute = 1;
  o.pre_volume = 700;
  return o;
}

// All rows share one child and run in the order listed, so the row that terminates it has to stay
// last. The start with 7 seconds is what makes 7000 appear in the expected requests.
TEST(player_process_framing, every_request_goes_out_byte_for_byte) {
  stand_in_box_t run("pp_frame");
  process_ptr_t p = run.start(7);
  // The log is found by this id, and it is still read after the last row has terminated the
  // process.
  const DWORD pid = p->process_id();
  // Long enough that its length does not fit in one byte. The request gives the count without the
  // closing zero but sends the zero too: 300 characters make (300 + 1) x 2 = 602 bytes, and an
  // empty path makes count 0 with 2 bytes.
  const std::wstring long_path(300, L'x');
  const uint8_t item[3] = {'a', 'b', 'c'};
  // The request carries the number of strings and then each string with its zero counted: "a" is 2
  // units in 4 bytes, "bc" 3 units in 6 bytes. The name "profile" is not sent.
  g_t::ds_filter_t two{L"profile", {L"a", L"bc"}};
  const player_audio_output_t kind1 = ch_div_output();
  g_t::byte_vector_t kind1_bytes;
  kind1.serialize(kind1_bytes);
  const player_audio_output_t plain(L"DirectSound: velkin_stereo");
  g_t::byte_vector_t plain_bytes;
  plain.serialize(plain_bytes);
  // A handle above 0x7FFFFFFF as a 32-bit program holds it: the 64-bit build keeps it sign-extended.
  const HWND high_window = reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(0x80001234u)));

  // The expected lines are those the call itself adds to the log; the closing get_duration request
  // of the loop below is not among them.
  struct row_t {
    const char* what;
    std::function<void()> call;
    lines_t expected;
  };
  auto one = [](const player_request_t& r) { return lines_t{line(r)}; };
  // Play and pause are followed by a whole poll, so their rows expect the request's own line and
  // then the ten lines of plain_poll.
  auto then_poll = [](const player_request_t& r) {
    lines_t l = {line(r)};
    for (const std::string& x : poll_lines(plain_poll)) l.push_back(x);
    return l;
  };
  // The direct and the waited form of a call are expected to write the same bytes. Where a form
  // takes a start position, that value comes last, and the forms without one send 0 there.
  const row_t rows[] = {
      {"set_window", [&] { p->set_window(high_window); }, one(player_request_t(0).u32(0x80001234u))},
      {"set_window_async", [&] { p->set_window_async(reinterpret_cast<HWND>(0x10086)); },
       one(player_request_t(0).u32(0x10086))},
      {"set_ds_filter(nullptr)", [&] { p->set_ds_filter(nullptr); }, one(player_request_t(28).u32(0))},
      {"set_ds_filter a, bc", [&] { p->set_ds_filter(&two); },
       one(player_request_t(28).u32(2).u32(2).bytes(L"a", 4).u32(3).bytes(L"bc", 6))},
      {"set_ds_filter_async", [&] { p->set_ds_filter_async(&two); },
       one(player_request_t(28).u32(2).u32(2).bytes(L"a", 4).u32(3).bytes(L"bc", 6))},
      {"set_audio_output kind 1", [&] { EXPECT_TRUE(p->set_audio_output(&kind1)); },
       one(player_request_t(7).block(kind1_bytes))},
      {"update_audio_output", [&] { EXPECT_TRUE(p->update_audio_output(&plain)); },
       one(player_request_t(8).block(plain_bytes))},
      {"update_audio_output_async", [&] { EXPECT_TRUE(p->update_audio_output_async(&kind1)); },
       one(player_request_t(8).block(kind1_bytes))},
      {"set_path empty", [&] { EXPECT_TRUE(p->set_path(L"")); },
       one(player_request_t(9).u32(7000).u32(0).bytes(L"", 2).u32(0))},
      {"set_path 300 characters", [&] { EXPECT_TRUE(p->set_path(long_path.c_str())); },
       one(player_request_t(9).u32(7000).u32(300).bytes(long_path.c_str(), 602).u32(0))},
      {"set_path_async with a start", [&] { p->set_path_async(L"C:\\m\\a.wav", 55); },
       one(player_request_t(9).u32(7000).path(L"C:\\m\\a.wav").u32(55))},
      {"set_mem", [&] { EXPECT_TRUE(p->set_mem(item, 3)); },
       one(player_request_t(10).u32(7000).u32(3).bytes(item, 3).u32(0))},
      {"set_mem_async with a start", [&] { p->set_mem_async(item, 3, 9); },
       one(player_request_t(10).u32(7000).u32(3).bytes(item, 3).u32(9))},
      {"init_graph", [&] { EXPECT_TRUE(p->init_graph()); }, one(player_request_t(11).u32(7000))},
      {"init_graph_async", [&] { p->init_graph_async(); }, one(player_request_t(11).u32(7000))},
      {"set_source_stream_async", [&] { p->set_source_stream_async(3); }, one(player_request_t(6).u32(3))},
      {"play, then the poll", [&] { EXPECT_TRUE(p->play()); }, then_poll(player_request_t(12))},
      {"play_async, then the poll", [&] { p->play_async(); }, then_poll(player_request_t(12))},
      {"pause_async, then the poll", [&] { p->pause_async(); }, then_poll(player_request_t(13))},
      {"set_position_async", [&] { p->set_position_async(1234); }, one(player_request_t(1).u32(1234))},
      {"set_volume_async", [&] { p->set_volume_async(-2500); }, one(player_request_t(15).i32(-2500))},
      {"set_mute_async on", [&] { p->set_mute_async(true); }, one(player_request_t(17).u32(1))},
      {"set_mute_async off", [&] { p->set_mute_async(false); }, one(player_request_t(17).u32(0))},
      {"set_pre_volume_async", [&] { p->set_pre_volume_async(1500); }, one(player_request_t(21).i32(1500))},
      {"set_window_size", [&] { p->set_window_size(640, 480); }, one(player_request_t(24).i32(640).i32(480))},
      {"set_is_soft_volume_async", [&] { p->set_is_soft_volume_async(true); }, one(player_request_t(30).u32(1))},
      {"is_video", [&] { EXPECT_FALSE(p->is_video()); }, one(player_request_t(23))},
      {"repaint_video", [&] { EXPECT_FALSE(p->repaint_video()); }, one(player_request_t(25))},
      {"get_ds_graph", [&] {
         std::vector<g_t::player_view_t::ds_graph_item_t> graph;
         p->get_ds_graph(&graph);
       }, one(player_request_t(31))},
      {"terminate keeping the renderer", [&] {
         // The flag is read when terminate runs and goes out as the argument of request 14, so it
         // has to be set first.
         p->keep_renderer = 1;
         p->terminate();
       }, one(player_request_t(14).u32(1))},
  };
  p->get_duration();  // once answered, every earlier request is in the log
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    // The log keeps growing over the rows, so its length before the call marks where this row's
    // lines begin.
    const size_t before = run.log(pid).size();
    r.call();
    lines_t got = run.log(pid);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    // After terminate there is no process left to answer get_duration, so that row takes the log
    // as it is.
    if (std::string(r.what).rfind("terminate", 0) != 0) {
      // A request with a reply behind them shows that those without one have all arrived.
      p->get_duration();
      // The log is read again because the earlier copy may lack late lines. Only the last line is
      // dropped: a poll has a request 3 of its own, which must stay in the comparison.
      got = run.log(pid);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), line(player_request_t(3)));
      got.pop_back();
    }
    // With fewer lines than before, the iterator below would lie beyond the end of the vector.
    ASSERT_GE(got.size(), before);
    EXPECT_EQ(lines_t(got.begin() + before, got.end()), r.expected);
  }
  // The first request of every process: its time-out, player_timeout x 1000.
  EXPECT_EQ(run.log(pid).front(), line(player_request_t(32).u32(7000)));
}

// The poll's requests in order, in its direct form and in its waited one (run here on the spot).
TEST(player_process_poll, asks_in_order_for_shared_exclusive_and_muted_outputs) {
  struct row_t {
    const char* what;
    const char* script;
    std::vector<uint32_t> poll;
  };
  // The replies to 20 (device type) and 19 (exclusive or not) decide whether 18, the mute state,
  // is asked. In the last two rows it is: reply 0 lets the volume request 16 follow, while reply 1
  // leaves it out, so 22 comes straight after 18.
  const row_t rows[] = {
      {"no WASAPI renderer", "", {2, 3, 4, 20, 19, 19, 16, 22, 27, 26}},
      {"shared WASAPI", "20 u32:1\n19 u32:0\n", {2, 3, 4, 20, 19, 19, 16, 22, 27, 26}},
      {"exclusive WASAPI", "20 u32:2\n19 u32:1\n18 u32:0\n", {2, 3, 4, 20, 19, 19, 18, 16, 22, 27, 26}},
      {"exclusive WASAPI, muted", "20 u32:2\n19 u32:1\n18 u32:1\n", {2, 3, 4, 20, 19, 19, 18, 22, 27, 26}},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    // A new sandbox for each row keeps scripts and logs of the rows apart.
    stand_in_box_t run("pp_poll", r.script);
    process_ptr_t p = run.start();
    const DWORD pid = p->process_id();
    p->update();
    p->update_async();
    // Ends the child before its log is read and adds the closing request 14.
    p->terminate();
    // Request 32 carries the time-out and is sent by the start itself, ahead of the first poll.
    std::vector<uint32_t> expected = {32};
    // One copy of the poll stands for update and one for update_async. For the first row that
    // makes 1 + 2 x 10 + 1 = 22 codes.
    for (int twice = 0; twice < 2; ++twice) expected.insert(expected.end(), r.poll.begin(), r.poll.end());
    expected.push_back(14);
    EXPECT_EQ(run.codes(pid), expected);
  }
}

}  // namespace
