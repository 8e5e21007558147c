// Target "player_requests": the real playback process takes hostile command streams on its pipe: the
// audio-output records (with channel-divider profiles), filter names, paths, an item's bytes, graph
// building and the queries. Each input is followed by a query of the crossover's info; the process
// must answer it or end with a normal exit, in time and within its memory bound. Runner thread.
#include <windows.h>

#include <memory>

#include "core/base/bytes.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "tests/core/settings/chd_test_support.h"
#include "tests/playback/playback_test_support.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_run.h"

namespace g_t::fuzz {

namespace {

// The session's default null sink; the graphs here are built but never run.
constexpr const wchar_t* sink_renderer = L"DirectSound: velkin_stereo";

// A command stream built field by field in the player protocol's forms.
struct commands_t {
  bytes_t data;
  commands_t& u32(uint32_t v) {
    append_u32(data, v);
    return *this;
  }
  commands_t& path(const std::wstring& text) {  // u32 characters without the NUL, the characters, the NUL
    u32(static_cast<uint32_t>(text.size()));
    append_bytes(data, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return *this;
  }
  commands_t& name(const std::wstring& text) {  // u32 units with the NUL, the units, the NUL
    u32(static_cast<uint32_t>(text.size() + 1));
    append_bytes(data, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return *this;
  }
  commands_t& block(const bytes_t& bytes) {  // u32 byte count, the bytes
    u32(static_cast<uint32_t>(bytes.size()));
    append_bytes(data, bytes.data(), bytes.size());
    return *this;
  }
  commands_t& output(uint32_t code, const player_audio_output_t& o) {
    bytes_t record;
    o.serialize(record);
    return u32(code).block(record);
  }
};

class player_target_t : public target_t {
 public:
  std::string name() const override { return "player_requests"; }
  bool is_pipe() const override { return true; }

  void open() override {
    run_ = std::make_unique<server_run_t>("fz_player", player_exe_name, player_pipe_suffix);
    wav_ = playback_test::test_tone_wav(0.05);
    wav_path_ = run_->box().dir() + L"tone.wav";
    write_file(wav_path_, wav_);
  }

  // Sessions as the main program runs them: the time-out, the output record, the filter profile, the
  // item by path or by its bytes, the graph (built, never run), and the queries of a playing view.
  std::vector<seed_t> seeds() override {
    player_audio_output_t plain(sink_renderer);
    plain.volume = -1200;
    plain.pre_volume = 800;
    player_audio_output_t divided(L"Room");
    divided.kind = player_audio_output_t::ch_div_kind;
    divided.params = test::changed_profile();
    divided.params.output = sink_renderer;
    auto start = [] { return std::move(commands_t().u32(player_cmd_set_timeout).u32(5000)); };
    std::vector<seed_t> seeds;
    auto add = [&](const char* name, commands_t c) { seeds.push_back({name, std::move(c.data)}); };
    add("queries", start()
                       .u32(player_cmd_get_state).u32(player_cmd_get_position).u32(player_cmd_get_duration)
                       .u32(player_cmd_get_volume).u32(player_cmd_get_mute).u32(player_cmd_get_audio_dev_type)
                       .u32(player_cmd_get_pre_volume).u32(player_cmd_is_video).u32(player_cmd_get_ch_div_levels)
                       .u32(player_cmd_get_source_streams).u32(player_cmd_get_ds_graph).u32(player_cmd_is_wasapi_e_));
    add("outputs", start()
                       .output(player_cmd_set_audio_output, plain).output(player_cmd_update_audio_output, divided)
                       .u32(player_cmd_set_volume_async).u32(static_cast<uint32_t>(-500))
                       .u32(player_cmd_set_mute_async).u32(1).u32(player_cmd_set_pre_volume_async).u32(1500)
                       .u32(player_cmd_set_is_soft_volume_async).u32(1));
    add("filters", start()
                       .u32(player_cmd_set_ds_filter).u32(2).name(L"LAV Audio Decoder").name(L"フィルタ")
                       .u32(player_cmd_set_window).u32(0).u32(player_cmd_set_window_size).u32(320).u32(240)
                       .u32(player_cmd_set_source_stream_async).u32(0).u32(player_cmd_set_position_async).u32(10)
                       .u32(player_cmd_reopen).u32(5000).path(L"C:\\nothing\\there.wav"));
    add("path_graph", start()
                          .output(player_cmd_set_audio_output, plain).u32(player_cmd_set_path).u32(5000).path(wav_path_).u32(0)
                          .u32(player_cmd_init_graph).u32(5000).u32(player_cmd_get_duration)
                          .u32(player_cmd_get_source_streams).u32(player_cmd_get_ds_graph));
    add("mem_ch_div", start()
                          .output(player_cmd_set_audio_output, divided).u32(player_cmd_set_mem).u32(5000).block(wav_).u32(0)
                          .u32(player_cmd_init_graph).u32(5000).u32(player_cmd_get_ch_div_info)
                          .u32(player_cmd_get_ch_div_levels).output(player_cmd_update_audio_output, divided));
    return seeds;
  }

  verdict_t run(const bytes_t& input) override {
    bytes_t stream = input;
    append_u32(stream, player_cmd_get_ch_div_info);
    // Without a crossover the info is the empty text: a count of 1 and the NUL.
    static const uint8_t no_info[6] = {1, 0, 0, 0, 0, 0};
    auto done = [](const bytes_t& r) { return r.size() >= 6 && std::equal(no_info, no_info + 6, r.end() - 6); };
    return run_->run(stream, done, quiet_ms).verdict;
  }

  void close() override { run_.reset(); }

 private:
  static constexpr DWORD quiet_ms = 500;
  std::unique_ptr<server_run_t> run_;
  bytes_t wav_;
  std::wstring wav_path_;
};

}  // namespace

std::unique_ptr<target_t> make_player_requests_target() { return std::make_unique<player_target_t>(); }

}  // namespace g_t::fuzz
