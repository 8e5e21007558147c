// How the player client takes the playback process's replies: texts, graph descriptions and stream
// records, counts no honest reply has, short replies in each form of a request, and the values it
// keeps while a long request holds the pipe. Stand-ins answer from scripts; test thread, whose
// waited forms run on the spot.
#include <gtest/gtest.h>

#include "core/async/async_errors.h"
#include "tests/player/process_support.h"

namespace {

using namespace player_test;
using graph_t = std::vector<g_t::player_view_t::ds_graph_item_t>;
using pins_t = std::vector<g_t::player_view_t::ds_graph_item_t::pin_t>;

TEST(player_process_replies, channel_divider_text_follows_its_count) {
  struct row_t {
    const char* what;
    const char* reply;
    std::wstring text;  // ch_div_info afterwards
  };
  const row_t rows[] = {
      {"a text with its zero", "u32:4 text:abc hex:0000", L"abc"},
      {"count 0 keeps the text", "u32:0", L"abc"},
      {"count 1 with a zero empties it", "u32:1 hex:0000", L""},
      {"units up to the first zero", "u32:5 text:de hex:0000 text:f hex:0000", L"de"},
      {"a text without its zero ends at its count", "u32:2 text:gh", L"gh"},
      {"a count beyond any text keeps the text", "u32:0xFFFFFFFF", L"gh"},
  };
  std::string script;
  for (const row_t& r : rows) script += std::string("27 ") + r.reply + "\n";
  stand_in_box_t run("pp_info", script);
  process_ptr_t p = run.start();
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(p->get_ch_div_info(), r.text);
    EXPECT_EQ(p->ch_div_info, r.text);
  }
  // The pipe is out of step after the last reply: nothing more is asked.
  const size_t asked = run.log(p->process_id()).size();
  EXPECT_EQ(p->get_duration(), 0u);
  EXPECT_EQ(p->get_ch_div_info_async(), L"gh");
  EXPECT_EQ(run.log(p->process_id()).size(), asked);
}

TEST(player_process_replies, graph_description_comes_whole_or_not_at_all) {
  // Filter "src" with one output pin 0 to pin 1 of "ab" (its name has a zero inside), which has an
  // unconnected output pin 2; "dst" has an input pin 3 without a peer.
  const std::string src = "u32:3 text:src hex:0000 u32:0 u32:1 u32:0 u32:1";
  const std::string ab = "u32:4 text:ab hex:0000 text:c hex:0000 u32:1 u32:1 u32:0 u32:1 u32:2 u32:0xFFFFFFFF";
  const std::string dst = "u32:3 text:dst hex:0000 u32:1 u32:3 u32:0xFFFFFFFF u32:0";
  struct row_t {
    const char* what;
    std::string reply;
    size_t items;
  };
  const row_t rows[] = {
      {"three filters", "u32:3 " + src + " " + ab + " " + dst, 3},
      {"no graph", "u32:0", 0},
      {"broken inside the third filter", "u32:3 " + src + " " + ab + " u32:3 text:ds exit:9", 0},
      {"a name without its zero", "u32:1 u32:3 text:srcx u32:0 u32:0", 0},
      {"a count beyond any graph", "u32:0xFFFFFFFF", 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    stand_in_box_t run("pp_graph", "31 " + r.reply + "\n");
    process_ptr_t p = run.start();
    graph_t graph(1);  // emptied first
    p->get_ds_graph(&graph);
    ASSERT_EQ(graph.size(), r.items);
    if (r.items != 3) continue;
    EXPECT_EQ(graph[0].name, L"src");
    EXPECT_EQ(graph[1].name, L"ab");
    EXPECT_EQ(graph[2].name, L"dst");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(graph[i].index, i);
    EXPECT_EQ(graph[0].input_pins, pins_t{});
    EXPECT_EQ(graph[0].output_pins, (pins_t{{0, 1}}));
    EXPECT_EQ(graph[1].input_pins, (pins_t{{1, 0}}));
    EXPECT_EQ(graph[1].output_pins, (pins_t{{2, -1}}));
    EXPECT_EQ(graph[2].input_pins, (pins_t{{3, -1}}));
    EXPECT_EQ(graph[2].output_pins, pins_t{});
  }
}

TEST(player_process_replies, stream_records_are_kept_whole_with_their_names_ended) {
  struct row_t {
    const char* what;
    const char* reply;
    size_t records;
    bool fails;
  };
  const row_t rows[] = {
      {"two records", "u32:2 fill:4152:0x41 fill:4152:0x42", 2, false},
      {"no streams", "u32:0", 0, false},
      {"a negative count", "u32:0xFFFFFFFE", 0, false},
      {"a count beyond any source", "u32:100000", 0, false},
      {"a short count", "hex:0100 exit:9", 0, false},
      {"a short record", "u32:3 fill:4152:0x41 fill:100:0x42 exit:9", 0, true},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    stand_in_box_t run("pp_streams", std::string("5 ") + r.reply + "\n");
    process_ptr_t p = run.start();
    std::vector<g_t::player_source_stream_t*> streams = {new g_t::player_source_stream_t{}};  // freed first
    if (r.fails) {
      // A plain thread: the failure comes back as failed_t, not as the end of the program.
      EXPECT_THROW(p->get_source_streams_async(&streams), g_t::failed_t);
    } else {
      EXPECT_NO_THROW(p->get_source_streams_async(&streams));
    }
    ASSERT_EQ(streams.size(), r.records);
    for (size_t i = 0; i < streams.size(); ++i) {
      const uint8_t fill = static_cast<uint8_t>(0x41 + i);
      const auto* bytes = reinterpret_cast<const uint8_t*>(streams[i]);
      EXPECT_EQ(streams[i]->name[2047], L'\0');  // bytes 4142 and 4143
      EXPECT_EQ(bytes[4141], fill);
      EXPECT_EQ(bytes[4144], fill);
      EXPECT_EQ(streams[i]->index, 0x01010101u * fill);
    }
    process_t::free_source_streams(&streams);
  }
}

TEST(player_process_replies, item_requests_succeed_only_for_the_reply_one) {
  struct row_t {
    const char* what;
    const char* reply;
    bool ok;
  };
  const row_t rows[] = {{"one", "u32:1", true}, {"zero", "u32:0", false}, {"two", "u32:2", false},
                        {"short", "hex:01 exit:9", false}};
  const uint8_t item[4] = {1, 2, 3, 4};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string script = std::string("9 ") + r.reply + "\n10 " + r.reply + "\n11 " + r.reply + "\n";
    {
      stand_in_box_t run("pp_item", script);
      process_ptr_t p = run.start();
      EXPECT_EQ(p->set_path(L"C:\\a.wav"), r.ok) << "set_path";
    }
    {
      stand_in_box_t run("pp_item", script);
      process_ptr_t p = run.start();
      EXPECT_EQ(p->set_mem(item, 4), r.ok) << "set_mem";
    }
    {
      stand_in_box_t run("pp_item", script);
      process_ptr_t p = run.start();
      if (r.ok) {
        EXPECT_NO_THROW(p->set_path_async(L"C:\\a.wav", 0));
        EXPECT_NO_THROW(p->set_mem_async(item, 4, 0));
        EXPECT_NO_THROW(p->init_graph_async());
      } else {
        EXPECT_THROW(p->set_path_async(L"C:\\a.wav", 0), g_t::failed_t);
      }
      EXPECT_EQ(p->busy_count, 0);
    }
  }
}

TEST(player_process_replies, short_replies_keep_values_directly_and_fail_when_waited) {
  // Every query answered once, then the process ends: the direct forms keep what they had (the state
  // drops to stopped), the waited ones fail.
  stand_in_box_t run("pp_short",
                     "2 u32:25\n3 u32:20\n4 u32:2\n16 u32:-1200\n18 u32:1\n19 u32:1\n20 u32:2\n22 u32:700\n"
                     "26 f64:0.5 f64:1 f64:2 f64:3 f64:4 f64:5 f64:6 f64:7\n27 u32:3 text:on hex:0000 exit:9\n");
  process_ptr_t p = run.start();
  p->update();
  EXPECT_EQ(p->position, 25u);
  EXPECT_EQ(p->duration, 20u);
  EXPECT_EQ(p->state, 2);
  EXPECT_EQ(p->audio_dev_type, 2);
  EXPECT_TRUE(p->is_wasapi_e);
  EXPECT_TRUE(p->mute);
  EXPECT_EQ(p->volume, 0);  // a muted output's volume is not asked
  EXPECT_EQ(p->pre_volume, 700);
  EXPECT_EQ(p->ch_div_info, L"on");
  EXPECT_EQ(p->ch_div_levels[0], 0.0);  // asked after the text, when the process had ended
  ASSERT_TRUE(ended(open_process(p->process_id()), 10000));

  EXPECT_EQ(p->get_position(), 25u);
  EXPECT_EQ(p->get_duration(), 20u);
  EXPECT_EQ(p->get_state(), 0);
  EXPECT_EQ(p->get_audio_dev_type(), 2);
  EXPECT_TRUE(p->is_wasapi_e_());
  EXPECT_EQ(p->get_pre_volume(), 700);
  EXPECT_FALSE(p->is_video());
  EXPECT_FALSE(p->repaint_video());
  p->update();
  EXPECT_EQ(p->position, 25u);
  EXPECT_EQ(p->ch_div_info, L"on");

  EXPECT_THROW(p->get_position_async(), g_t::failed_t);
  EXPECT_THROW(p->get_duration_async(), g_t::failed_t);
  EXPECT_THROW(p->get_audio_dev_type_async(), g_t::failed_t);
  EXPECT_THROW(p->is_wasapi_e_async(), g_t::failed_t);
  EXPECT_THROW(p->is_video_async(), g_t::failed_t);
  const player_audio_output_t output(L"DirectSound: velkin_stereo");
  EXPECT_THROW(p->update_audio_output_async(&output), g_t::failed_t);
  EXPECT_THROW(p->play_async(), g_t::failed_t);
  EXPECT_THROW(p->update_async(), g_t::failed_t);  // at its first step
  EXPECT_EQ(p->busy_count, 0);
  EXPECT_EQ(p->position, 25u);
}

TEST(player_process_replies, position_during_a_long_request_comes_from_what_was_kept) {
  stand_in_box_t run("pp_busy", "2 u32:25\n9 hang\n");
  process_ptr_t p = run.start();
  const DWORD pid = p->process_id();
  ASSERT_EQ(p->get_position(), 25u);
  hanging_request_t item(p.get(), run);
  EXPECT_GT(p->busy_count, 0);
  EXPECT_EQ(p->get_position(), 25u);
  p->terminate();
  EXPECT_EQ(item.outcome(), 2);
  const std::vector<uint32_t> codes = run.codes(pid);
  EXPECT_EQ(codes, (std::vector<uint32_t>{32, 2, 9}));
}

TEST(player_process_replies, mute_shows_at_once_and_the_poll_then_skips_the_volume) {
  stand_in_box_t run("pp_mute", "20 u32:1\n19 u32:0\n15 exit:9\n");
  process_ptr_t p = run.start();
  const DWORD pid = p->process_id();
  p->set_mute_async(true);
  EXPECT_TRUE(p->mute);
  p->update();
  p->set_mute_async(false);
  EXPECT_FALSE(p->mute);
  p->update();
  const std::vector<uint32_t> polls = {17, 2, 3, 4, 20, 19, 19, 22, 27, 26, 17, 2, 3, 4, 20, 19, 19, 16, 22, 27, 26};
  std::vector<uint32_t> codes = run.codes(pid);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(std::vector<uint32_t>(codes.begin() + 1, codes.end()), polls);

  // The process is gone (it ended on 15): muting still shows, though its request cannot go.
  p->set_volume_async(-100);
  ASSERT_TRUE(ended(open_process(pid), 10000));
  p->set_mute_async(true);
  EXPECT_TRUE(p->mute);
  EXPECT_EQ(p->busy_count, 0);
}

}  // namespace
