// The player pane's parts on their own: the tool strip's slider mappings and tooltips, the time format,
// the layouts the mode commands choose, and the texts of the stream menus.
#include <gtest/gtest.h>
#include <windows.h>
#include <uuids.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "player/pane/ds_graph_layout.h"
#include "player/pane/player_stream_names.h"
#include "player/pane/player_tool_mappings.h"
#include "player/pane/player_window.h"

namespace {

// Bounds the results of the inverse mappings, so a position beyond an end counts as that end: -3
// becomes 0 and 104 becomes 100.
int clamp_pos(int p) { return std::min(100, std::max(0, p)); }

// Sent numbers and tooltips are compared separately because one cannot be read off the other:
// position 50 sends -500 and shows -10.0dB. For the pre-volume, 1000 is unity gain and the top is
// ten times that, 20 * log10(10000 / 1000) = +20.0dB.
TEST(player_tool_mappings, slider_positions_send_the_volumes_and_tooltips_of_the_table) {
  struct case_t {
    bool pre;
    int pos;
    int sent;
    const wchar_t* tip;
  } cases[] = {
      {false, 0, -10000, L"-∞"},
      {false, 50, -500, L"-10.0dB"},
      {false, 100, 0, L"0.0dB"},
      {true, 0, 1000, L"+0.0dB"},
      {true, 100, 10000, L"+20.0dB"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pre ? "pre-volume " : "volume ") << c.pos);
    EXPECT_EQ(c.pre ? g_t::pre_volume_of_pos(c.pos) : g_t::volume_of_pos(c.pos), c.sent);
    EXPECT_EQ(c.pre ? g_t::pre_volume_tip(c.pos) : g_t::volume_tip(c.pos), c.tip);
  }
}

// 999 lies one below the lowest pre-volume and 20000 is twice the highest. The slider shows them
// at its ends, and limit_pre_volume brings the number itself back into 1000 .. 10000.
TEST(player_tool_mappings, stored_pre_volumes_out_of_range_show_at_the_ends) {
  EXPECT_EQ(clamp_pos(g_t::pos_of_pre_volume(999)), 0);
  EXPECT_EQ(clamp_pos(g_t::pos_of_pre_volume(20000)), 100);
  EXPECT_EQ(g_t::limit_pre_volume(999), 1000);
  EXPECT_EQ(g_t::limit_pre_volume(20000), 10000);
}

// This holds only while different positions send different numbers: if 3 and 4 sent the same
// volume, no search could give both back.
TEST(player_tool_mappings, both_inverse_searches_give_back_every_position) {
  for (int p = 0; p <= 100; ++p) {
    EXPECT_EQ(clamp_pos(g_t::pos_of_volume(g_t::volume_of_pos(p))), p) << "volume " << g_t::volume_of_pos(p);
    EXPECT_EQ(clamp_pos(g_t::pos_of_pre_volume(g_t::pre_volume_of_pos(p))), p)
        << "pre-volume " << g_t::pre_volume_of_pos(p);
  }
}

// The argument counts tenths of a second, and the fraction is cut, not rounded: 759 shows 01:15,
// not 01:16.
TEST(player_tool_mappings, times_show_hours_only_when_there_are_any) {
  EXPECT_EQ(g_t::format_time(37234), L"1:02:03");  // 1 h 2 min 3.4 s
  EXPECT_EQ(g_t::format_time(759), L"01:15");      // 75.9 s
  EXPECT_EQ(g_t::format_time(0), L"00:00");
}

// The layouts form the pairs 0/1, 2/3 and 4/5. The first three commands pick a pair and keep the
// low bit, so 3002 takes 1 to 3; a layout already in the pair stays. 3008 goes to the last pair
// and flips the low bit: 0 to 5, 5 to 4, 4 back to 5.
TEST(player_pane_commands, mode_commands_choose_the_layout_from_every_layout) {
  // Rows: the command; columns: the layout before (0 .. 5); -1 leaves the layout as it is.
  struct case_t {
    int command;
    int to[6];
  } cases[] = {
      {3001, {-1, -1, 0, 1, 0, 1}},
      {3002, {2, 3, -1, -1, 2, 3}},
      {3003, {4, 5, 4, 5, -1, -1}},
      {3008, {5, 4, 5, 4, 5, 4}},
  };
  for (const case_t& c : cases)
    for (int from = 0; from < 6; ++from)
      EXPECT_EQ(g_t::player_layout_for(c.command, from), c.to[from]) << c.command << " from layout " << from;
}

// The smaller of the two ratios is the scale, and the space left over is split evenly. 1000 x 100
// in 400 x 200 scales by 0.4 to 400 x 40, which leaves 160 rows, 80 of them above. A picture of
// size 0 has no ratio and gives an empty rectangle.
TEST(player_view_drawing, pictures_fill_the_view_keeping_their_proportions) {
  struct case_t {
    const char* what;
    int pic_w, pic_h, client_w, client_h;
    RECT drawn;
  } cases[] = {
      {"wide, enlarged", 100, 50, 400, 400, {0, 100, 400, 300}},
      {"tall", 50, 100, 400, 400, {100, 0, 300, 400}},
      {"very wide in a wide view", 1000, 100, 400, 200, {0, 80, 400, 120}},
      {"no picture", 0, 0, 400, 400, {0, 0, 0, 0}},
  };
  for (const case_t& c : cases) {
    const RECT r = g_t::player_view_t::fit_picture(c.pic_w, c.pic_h, c.client_w, c.client_h);
    EXPECT_TRUE(r.left == c.drawn.left && r.top == c.drawn.top && r.right == c.drawn.right && r.bottom == c.drawn.bottom)
        << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// The region holds a 40 byte header and 4 bytes per pixel, so 100 x 50 needs 40 + 20000 bytes and
// one byte less is refused. 65536 x 65536 is 2^32 pixels, which 32-bit arithmetic would wrap to 0
// and take as fitting.
TEST(player_view_drawing, a_thumbnail_header_must_fit_its_region) {
  struct case_t {
    int w, h, size;
    bool fits;
  } cases[] = {
      {100, 50, 40 + 20000, true},
      {100, 50, 40 + 19999, false},
      {1, 0, 1000, false},
      {0, 1, 1000, false},
      {-5, 10, 1000, false},
      {65536, 65536, 4096, false},  // the pixel count overflows 32 bits
  };
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::player_view_t::thumb_fits(c.w, c.h, c.size), c.fits) << c.w << " x " << c.h << " in " << c.size;
}

using graph_t = std::vector<g_t::player_view_t::ds_graph_item_t>;

// A filter with its input peers and output pin ids.
g_t::player_view_t::ds_graph_item_t filter(const wchar_t* name, std::vector<int> input_peers, std::vector<int> outputs) {
  g_t::player_view_t::ds_graph_item_t item;
  item.name = name;
  // Input pins count from 1000 to stay clear of the output ids, which go no higher than 149 in
  // these tests.
  int in_id = 1000;
  for (int peer : input_peers) item.input_pins.push_back({in_id++, peer});
  // Output pins carry no peer of their own here; a link is given by the input pin that names the
  // output's id.
  for (int id : outputs) item.output_pins.push_back({id, 0});
  return item;
}

g_t::ds_graph_layout_t layout(const graph_t& graph) {
  // A fixed text width of 68 makes the result independent of fonts; the layout adds 32 to it for
  // the box.
  return g_t::layout_ds_graph(graph, 40, [](const std::wstring&) { return 68; });  // boxes of 100 x 40
}

// Rows lie 56 apart (40 high, 16 between) and columns 116 apart, from a margin of 16. The boxes
// come depth first, so the video renderer, item 4, precedes the audio decoder, item 3. A parent
// point is the middle of the parent's lower edge: for the source, 16 + 50 = 66 and 16 + 40 = 56.
TEST(player_graph_viewer, a_source_splitter_two_decoders_and_two_renderers_take_four_rows) {
  const graph_t graph = {filter(L"source", {}, {0}),          filter(L"splitter", {0}, {2, 3}),
                         filter(L"video decoder", {2}, {5}),  filter(L"audio decoder", {3}, {7}),
                         filter(L"video renderer", {5}, {}), filter(L"audio renderer", {7}, {})};
  struct box_t {
    int item, left, top;
    POINT parent;
  } expected[] = {
      {0, 16, 16, {0, 0}},   {1, 16, 72, {66, 56}},   {2, 16, 128, {66, 112}},
      {4, 16, 184, {66, 168}}, {3, 132, 128, {66, 112}}, {5, 132, 184, {182, 168}},
  };
  const g_t::ds_graph_layout_t got = layout(graph);
  ASSERT_EQ(got.boxes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const g_t::ds_graph_box_t& b = got.boxes[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(b.item, expected[i].item);
    EXPECT_EQ(b.rect.left, expected[i].left);
    EXPECT_EQ(b.rect.top, expected[i].top);
    EXPECT_EQ(b.rect.right - b.rect.left, 100);
    EXPECT_EQ(b.rect.bottom - b.rect.top, 40);
    EXPECT_EQ(b.has_parent, i != 0);
    if (i != 0) EXPECT_TRUE(b.parent.x == expected[i].parent.x && b.parent.y == expected[i].parent.y);
  }
  // The extent adds the margin of 16 again behind the last box: 132 + 100 + 16 = 248 and 184 + 40
  // + 16 = 240.
  EXPECT_EQ(got.extent.cx, 248);
  EXPECT_EQ(got.extent.cy, 240);
}

// The layout starts at filters without a connected input. In the first graph a and b feed each
// other, so there is no start and no box. In the second, A is fed by the root and by B, which
// closes a loop below a valid start.
TEST(player_graph_viewer, cycles_and_deep_chains_end) {
  EXPECT_TRUE(layout({filter(L"a", {1}, {0}), filter(L"b", {0}, {1})}).boxes.empty()) << "every filter fed";
  const g_t::ds_graph_layout_t back = layout({filter(L"root", {}, {0}), filter(L"A", {0, 5}, {2}), filter(L"B", {2}, {5})});
  ASSERT_EQ(back.boxes.size(), 3u) << "root, A, B; A again below B is left out";
  EXPECT_EQ(back.boxes[2].row, 2);
  graph_t chain;
  // Filter i is fed by output i - 1, so 150 filters would take 150 rows if the depth had no limit.
  for (int i = 0; i < 150; ++i) chain.push_back(filter(L"f", i == 0 ? std::vector<int>{} : std::vector<int>{i - 1}, {i}));
  const g_t::ds_graph_layout_t deep = layout(chain);
  ASSERT_EQ(deep.boxes.size(), 100u) << "no row past the hundredth";
  EXPECT_EQ(deep.boxes.back().row, 99);
  EXPECT_TRUE(layout({}).boxes.empty());
  EXPECT_EQ(layout({}).extent.cx, 0);
}

g_t::player_source_stream_t stream(const wchar_t* name, uint32_t locale, uint32_t group = 1, const GUID* type = nullptr) {
  // The record starts zeroed, so a stream made without a type says that it has no media type.
  g_t::player_source_stream_t r{};
  wcscpy(r.name, name);
  r.locale = locale;
  r.group = group;
  if (type) r.has_media_type = 1, r.majortype = *type;
  return r;
}

// The language follows the name in brackets without a space. 1041 is the Windows locale id of
// Japanese.
TEST(player_stream_menus, a_stream_names_its_language_only_when_it_has_one) {
  EXPECT_EQ(g_t::stream_item_text(stream(L"Track 1", 1041)), L"Track 1[Japanese]");
  EXPECT_EQ(g_t::stream_item_text(stream(L"Track 1", 0)), L"Track 1") << "no language, not the user's";
  EXPECT_EQ(g_t::stream_item_text(stream(L"Track 1", 0xFFFF)), L"Track 1") << "a locale without a language name";
}

// A known major type decides the title whatever the group number is; the subtitle stream in group
// 2 shows no number. Without a media type the group number is all there is to show.
TEST(player_stream_menus, groups_are_titled_by_their_first_streams_type) {
  const GUID subtitle = {0xE487EB08, 0x6B26, 0x4BE9, {0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3, 0x13, 0xFD}};
  EXPECT_EQ(g_t::stream_type_name(stream(L"v", 0, 1, &MEDIATYPE_Video)), L"ビデオソース");
  EXPECT_EQ(g_t::stream_type_name(stream(L"a", 0, 1, &MEDIATYPE_Audio)), L"オーディオソース");
  EXPECT_EQ(g_t::stream_type_name(stream(L"s", 0, 2, &subtitle)), L"字幕ソース");
  EXPECT_EQ(g_t::stream_type_name(stream(L"x", 0, 3)), L"グループ 3 ソース");
}

}  // namespace
