// The playback process's rules in-process: position and duration arithmetic, command 8's replies, the
// stream records of commands 5 and 6 over a stub stream selector, and the graph description's wire
// form; test thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clients/player_protocol.h"
#include "playback/dshow/media_type.h"
#include "playback/player/commands.h"
#include "playback/player/position_math.h"
#include "playback/player/session.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/test_profiles.h"

namespace {

using namespace playback_test;
using g_t::com_ptr_t;

// Protocol positions count steps of 100 ms, each worth 1'000'000 of these units, so a position of
// 10 equals one `second`.
constexpr int64_t second = 10'000'000;  // 100 ns units

TEST(player_positions, a_seek_lands_at_the_same_fraction_of_the_graph_s_own_duration) {
  // `p` is the position asked for in 100 ms steps; the other numbers are in 100 ns units. `ds` is
  // the graph's own duration and `shown` the one the main program is told, and the two may differ.
  struct case_t {
    const char* what;
    uint32_t p;
    int64_t ds, shown;
    int64_t requested, target;
  };
  // The target is `ds` times requested over shown: position 10 of 2 s shown is one half, hence 1.5
  // s of a 3 s graph. Position 7 of 3 s shown gives 0.233 s of a 1 s graph, cut to 0.2 s. In the
  // last row requested times `ds` is about 4.3e28, far beyond 64 bits, and the result must still
  // be held to the graph's end.
  const case_t cases[] = {
      {"durations agree", 10, 2 * second, 2 * second, second, second},
      {"the graph's item is longer", 10, 3 * second, 2 * second, second, 3 * second / 2},
      {"the fraction truncates to 100 ms", 7, second, 3 * second, 7 * second / 10, 2 * second / 10},
      {"no duration at all (shown 1)", 5, 0, 1, second / 2, 0},
      {"a position past any product", 0xFFFFFFFFu, 1'000'000 * second, 1'000'000 * second, 0xFFFFFFFFll * 1'000'000,
       1'000'000 * second},
  };
  for (const case_t& c : cases) {
    const g_t::seek_t s = g_t::seek_position(c.p, c.ds, c.shown);
    EXPECT_EQ(s.requested, c.requested) << c.what;
    EXPECT_EQ(s.target, c.target) << c.what;
  }
}

TEST(player_positions, the_reported_position_follows_the_request_and_is_the_duration_at_the_end) {
  // `c` is the graph's current position; `requested` and `target` are the pair the last seek
  // produced, both 0 before any seek.
  struct case_t {
    const char* what;
    int64_t c, ds, shown, requested, target;
    uint32_t reported;
  };
  // Away from the end the result is requested plus the time played since target, unscaled: 1 s +
  // (2 s - 1.5 s) = 1.5 s, reported as 15. At the graph's end the same sum would give 2.5 s, past
  // the 2 s shown, so the shown duration is reported instead, as 20.
  const case_t cases[] = {
      {"before any seek", 12 * second / 10, 2 * second, 2 * second, 0, 0, 12},
      // Sought to 1 s of 2 s shown, which is 1.5 s of the graph's 3 s; half a second played since.
      {"after a seek where the durations differ", 2 * second, 3 * second, 2 * second, second, 3 * second / 2, 15},
      {"at the graph's end", 3 * second, 3 * second, 2 * second, second, 3 * second / 2, 20},
      {"at the end of an item without duration", 0, 0, 1, 0, 0, 0},
      {"truncated to 100 ms", 199 * second / 100, 5 * second, 5 * second, 0, 0, 19},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::reported_position(c.c, c.ds, c.shown, c.requested, c.target), c.reported) << c.what;
  EXPECT_EQ(g_t::reported_duration(2 * second), 20u);
  // One unit is far below a 100 ms step, so the division truncates to 0 and the placeholder
  // duration never reaches the main program as a length.
  EXPECT_EQ(g_t::reported_duration(1), 0u);  // shown 1 when nothing reported a duration
}

// A WASAPI filter whose renderer answers every profile update with 7.
class stub_wasapi_t : public g_t::wasapi_filter_t {
 public:
  IBaseFilter* filter() override { return nullptr; }
  IBasicAudio* basic_audio() override { return nullptr; }
  bool running() override { return true; }
  void set_soft_volume(bool) override {}
  bool check_format() override { return true; }
  void end_requests() override {}
  uint32_t set_audio_output(const player_audio_output_t&) override { return 1; }
  // 7 is neither of the replies 0 and 1 that the other cases expect, so seeing it proves the
  // renderer's answer was passed on unchanged.
  uint32_t update_ch_div_params(const player_audio_output_t&) override { return 7; }
  std::wstring ch_div_info() override { return {}; }
  void ch_div_levels(uint8_t (&)[64]) override {}
  double pre_volume() override { return 1.0; }
  void set_pre_volume(double) override {}
  uint32_t mute() override { return 0; }
  void set_mute(uint32_t) override {}
  uint32_t shared_mode() override { return 1; }
  uint32_t exclusive_mode() override { return 1; }
};

// The default of 16 bits matches the profile loaded into the local crossover in the test below;
// passing 24 yields a profile that differs from it in format.
player_audio_output_t output(const wchar_t* name, uint32_t kind, uint32_t bits = 16) {
  player_audio_output_t o(name);
  o.kind = kind;
  o.params = unity_two_way(bits, 1);
  return o;
}

// The reply is 1 when there is nothing to update here: no path, another name or a plain output.
// Otherwise it comes from whichever crossover runs the output, and is 0 when none can take the
// profile.
TEST(player_audio_output_update, answers_for_its_own_output_what_the_crossover_running_it_says) {
  com_scope_t com;
  const uint32_t divider = player_audio_output_t::ch_div_kind, plain = player_audio_output_t::plain_kind;
  g_t::audio_path_t local;
  // All three paths carry the same name, so the differing replies can only come from where the
  // crossover runs: in `ch_div`, in the renderer, or nowhere.
  local.name = L"two ways";
  local.ch_div = g_t::ch_div_t::create();
  local.ch_div->dsp().set_params(unity_two_way(16, 1));
  g_t::audio_path_t remote;
  remote.name = L"two ways";
  remote.in_renderer = true;
  g_t::audio_path_t plain_path;
  plain_path.name = L"two ways";
  stub_wasapi_t wasapi;
  struct case_t {
    const char* what;
    const g_t::audio_path_t* path;
    bool with_wasapi;
    player_audio_output_t next;
    uint32_t reply;
  };
  // The row with another name also asks for 24 bits, which the local crossover refuses with 0
  // under its own name; the expected 1 therefore shows that the name is compared first.
  const case_t cases[] = {
      {"no output built", nullptr, false, output(L"two ways", divider), 1},
      {"another output's name", &local, false, output(L"other", divider, 24), 1},
      {"a plain output", &local, false, output(L"two ways", plain), 1},
      {"a profile the local crossover takes", &local, false, output(L"two ways", divider), 1},
      {"a profile that needs another output format", &local, false, output(L"two ways", divider, 24), 0},
      {"a crossover in the renderer process", &remote, true, output(L"two ways", divider), 7},
      {"an output that runs no crossover", &plain_path, false, output(L"two ways", divider), 0},
      {"a kind beyond the two", &local, false, output(L"two ways", 2), 0},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::update_audio_output_reply(c.path, c.with_wasapi ? &wasapi : nullptr, c.next), c.reply) << c.what;
}

// A stream selector of four streams whose third cannot be described.
class stub_stream_select_t : public IAMStreamSelect {
 public:
  // Kept in call order, since the test compares the whole sequence and not just which streams were
  // enabled.
  std::vector<std::pair<long, DWORD>> enabled;  // the Enable calls

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown && riid != IID_IAMStreamSelect) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE Count(DWORD* count) override {
    *count = 4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Info(long index, AM_MEDIA_TYPE** mt, DWORD* flags, LCID* locale, DWORD* group,
                                 WCHAR** name, IUnknown** object, IUnknown** unk) override {
    // Failing in the middle, not at the end, makes record positions and selector indexes diverge:
    // index 3 ends up in record 2.
    if (index == 2) return E_FAIL;
    const bool audio = index < 2;
    if (mt) {
      *mt = nullptr;
      // Index 3 succeeds but leaves the media type null, which covers a stream that has a name and
      // no type.
      if (audio) {
        AM_MEDIA_TYPE type = {};
        type.majortype = MEDIATYPE_Audio;
        type.subtype = MEDIASUBTYPE_PCM;
        *mt = g_t::create_media_type(type);
      }
    }
    if (flags) *flags = index == 0 ? AMSTREAMSELECTINFO_ENABLED : 0;
    if (locale) *locale = audio ? 0x409 + index : 0;
    // The two audio streams share group 1 and index 3 is alone in group 2, so one choice can be
    // checked against both a rival and a bystander.
    if (group) *group = audio ? 1 : 2;
    if (name) {
      // 3000 characters overrun the record's name, which keeps 2047 of them; the test expects the
      // cut there.
      const std::wstring text = index == 0 ? L"English" : index == 1 ? L"Japanese" : std::wstring(3000, L'x');
      *name = static_cast<WCHAR*>(::CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
      // The extra unit copies the NUL as well. The block comes from the COM task allocator because
      // the caller of `Info` owns the name and frees it that way.
      std::memcpy(*name, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
    if (object) *object = nullptr;
    if (unk) *unk = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Enable(long index, DWORD flags) override {
    enabled.emplace_back(index, flags);
    return S_OK;
  }

 private:
  // Starts at 1 for the test's own hold on the object; `Release` only counts and never deletes, as
  // the object is a local variable.
  ULONG refs_ = 1;
};

TEST(player_streams, the_selector_s_streams_become_records_and_a_choice_clears_its_group) {
  com_scope_t com;
  stub_stream_select_t selector;
  g_t::session_t session;
  session.enum_streams();
  EXPECT_TRUE(session.streams.empty());  // no selector, no records

  session.stream_select = &selector;
  session.enum_streams();
  ASSERT_EQ(session.streams.size(), 3u);
  // This reference and `unnamed` point into the vector, so they must not be used after the second
  // enumeration below, which appends and may move the records.
  const g_t::player_source_stream_t& english = session.streams[0];
  EXPECT_EQ(english.has_media_type, 1);
  EXPECT_EQ(english.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(english.subtype, MEDIASUBTYPE_PCM);
  EXPECT_EQ(english.flags, DWORD(AMSTREAMSELECTINFO_ENABLED));
  EXPECT_EQ(english.locale, 0x409u);
  EXPECT_EQ(english.group, 1u);
  EXPECT_EQ(std::wstring(english.name), L"English");
  EXPECT_EQ(english.index, 0u);
  // `selected` records only choices made through `select_stream`; the selector reporting this
  // stream as enabled does not set it.
  EXPECT_EQ(english.selected, 0);
  const g_t::player_source_stream_t& unnamed = session.streams[2];
  EXPECT_EQ(unnamed.index, 3u);  // the index that could not be described is skipped
  EXPECT_EQ(unnamed.has_media_type, 0);
  EXPECT_EQ(std::wstring(unnamed.name), std::wstring(2047, L'x'));

  // The argument is the selector's index, not the record's position: 3 marks `streams[2]`.
  // Choosing 1 before 0 gives the second choice something to clear in their group.
  session.select_stream(1);
  session.select_stream(0);
  session.select_stream(3);
  session.select_stream(9);  // no record: the selector is told, no record changes
  // One enable call goes out per choice, and no call switches off the stream that lost its place
  // in the group.
  EXPECT_EQ(selector.enabled, (std::vector<std::pair<long, DWORD>>{
                                  {1, AMSTREAMSELECTENABLE_ENABLE}, {0, AMSTREAMSELECTENABLE_ENABLE},
                                  {3, AMSTREAMSELECTENABLE_ENABLE}, {9, AMSTREAMSELECTENABLE_ENABLE}}));
  EXPECT_EQ(session.streams[0].selected, 1);
  EXPECT_EQ(session.streams[1].selected, 0);  // the same group: cleared by the later choice
  EXPECT_EQ(session.streams[2].selected, 1);  // another group keeps its own choice

  session.enum_streams();  // the list is appended to, never cleared
  EXPECT_EQ(session.streams.size(), 6u);
  session.stream_select.reset();
}

TEST(player_graph_description, reads_back_what_was_written_and_refuses_a_cut_reply) {
  // Pins 0 and 2 name each other, while pin 1 has no peer, so both forms of a peer pass through
  // the encoding.
  const g_t::player_graph_t graph = {
      {L"source", {}, {{0, 2}}},
      {L"renderer", {{1, g_t::player_no_peer}, {2, 0}}, {}},
  };
  // Names take two bytes a unit and pins eight bytes, which brings the total below to 4 + 34 + 46
  // = 84 bytes.
  const std::vector<uint8_t> bytes = g_t::encode_player_graph(graph);
  // Filter count; name length 6, "source" and its NUL, no inputs, one output pin (0, 2); ...
  EXPECT_EQ(bytes.size(), 4u + (4 + 14 + 4 + 4 + 8) + (4 + 18 + 4 + 16 + 4));
  // Tries every prefix from empty to whole, so a reply cut inside a count, a name or a pin must
  // fail too; only the full 84 bytes may succeed.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    size_t at = 0;
    g_t::player_graph_t read;
    const bool ok = g_t::decode_player_graph(
        [&](void* p, size_t n) {
          // Mimics a pipe that ends early: a read crossing the cut fails as a whole and copies
          // nothing.
          if (at + n > cut) return false;
          std::memcpy(p, bytes.data() + at, n);
          at += n;
          return true;
        },
        &read);
    EXPECT_EQ(ok, cut == bytes.size()) << cut;
    if (ok) {
      ASSERT_EQ(read.size(), 2u);
      EXPECT_EQ(read[0].name, L"source");
      EXPECT_EQ(read[1].inputs[1].peer, 0u);
      EXPECT_EQ(read[1].inputs[0].peer, g_t::player_no_peer);
    }
  }
}

}  // namespace
