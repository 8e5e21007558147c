// Target "renderer_client": the playback process's side of the renderer protocol takes hostile bytes from
// the reply peer in the WASAPI renderer's part, installed under the renderer's name beside the real
// playback program: replies to its commands on d, and requests on u and u_gt (renderer_peer.h). The main
// program's side is fixed: a channel divider whose output is "Wasapi: " (so that it runs in the renderer),
// an item, its graph, play, and the queries and the profile update that go on to the renderer. The playback process may give up on the peer (a broken channel ends it with the normal
// exit), but must not crash or hang, and what it answers the main program must be whole and within the
// player protocol's bounds. Runner thread.
#include <windows.h>

#include <cstring>
#include <memory>

#include "core/base/bytes.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/core/settings/chd_test_support.h"
#include "tests/playback/playback_test_support.h"
#include "tools/fuzz/client_peer.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_run.h"

namespace g_t::fuzz {

namespace {

constexpr DWORD answer_quiet_ms = 5000;  // the playback process waits on a peer that stopped answering
constexpr DWORD peer_gone_ms = 5000;  // for the peer of a session to go before the next one

struct stream_t {
  bytes_t data;
  stream_t& u32(uint32_t v) {
    append_u32(data, v);
    return *this;
  }
  stream_t& block(const bytes_t& bytes) {
    u32(static_cast<uint32_t>(bytes.size()));
    append_bytes(data, bytes.data(), bytes.size());
    return *this;
  }
  template <class T>
  stream_t& value(T v) {
    append_bytes(data, &v, sizeof v);
    return *this;
  }
};

// The replies to the fixed commands: set_audio_output, set_path, init_graph, play, get_volume, get_mute,
// get_audio_dev_type, get_pre_volume (a u32 each), the 8 levels, update_audio_output (a u32), then the
// info text.
constexpr size_t fixed_replies = 9 * 4 + 64;

// The peer's input: the three pipes' bytes in the layout of renderer_peer.h.
bytes_t peer_input(const bytes_t& d, const bytes_t& u, const bytes_t& u_gt) {
  stream_t c;
  c.block(d).block(u);
  append_bytes(c.data, u_gt.data(), u_gt.size());
  return c.data;
}

class renderer_client_target_t : public target_t {
 public:
  std::string name() const override { return "renderer_client"; }
  bool is_pipe() const override { return true; }

  void open() override {
    run_ = std::make_unique<server_run_t>("fz_rclient", player_exe_name, player_pipe_suffix);
    install_renderer_peer(run_->box().dir());
    const bytes_t wav = playback_test::test_tone_wav(0.5);
    wav_path_ = run_->box().dir() + L"tone.wav";
    write_file(wav_path_, wav);
    const std::wstring item = wav_path_;
    player_audio_output_t output(L"Room");
    output.kind = player_audio_output_t::ch_div_kind;
    output.params = test::changed_profile();
    output.params.output = L"Wasapi: velkin_stereo";
    bytes_t record;
    output.serialize(record);
    stream_t c;
    c.u32(player_cmd_set_timeout).u32(5000).u32(player_cmd_set_window).u32(0);
    c.u32(player_cmd_set_audio_output).block(record);
    c.u32(player_cmd_set_path).u32(5000).u32(static_cast<uint32_t>(item.size()));
    append_bytes(c.data, item.c_str(), (item.size() + 1) * sizeof(wchar_t));
    c.u32(0).u32(player_cmd_init_graph).u32(5000).u32(player_cmd_play);
    c.u32(player_cmd_get_volume).u32(player_cmd_get_mute).u32(player_cmd_get_audio_dev_type);
    c.u32(player_cmd_get_pre_volume).u32(player_cmd_get_ch_div_levels);
    c.u32(player_cmd_update_audio_output).block(record);
    c.u32(player_cmd_set_volume_async).u32(static_cast<uint32_t>(-500)).u32(player_cmd_get_ch_div_info);
    commands_ = c.data;
  }

  // A renderer that answers the commands in the order a playback process sends them here (the profile,
  // the format and its check, the soft gain, a stop, the clock, the start, the mute, a sample, the mode,
  // the pre-volume, the levels, the profile's update, the info text, and then samples, clock readings
  // and stops), one that answers nothing, and one that also asks the player all it may ask on both
  // request pipes.
  std::vector<seed_t> seeds() override {
    stream_t d;
    d.u32(1).u32(1).block(stereo_pcm_format()).u32(1).u32(1).u32(1).value<int64_t>(0).u32(1);
    d.value<int64_t>(100000).u32(0).u32(1).u32(1).value<int64_t>(200000).value<double>(1.0).u32(1);
    for (int i = 0; i < 8; ++i) d.value<double>(0.125 * i);
    d.value<int64_t>(300000).u32(1).u32(1).u32(1).value<int64_t>(400000);
    d.u32(4).u32(0x00620061).u32(0x00000063);  // "abc" and its NUL
    for (int i = 5; i < 29; ++i) d.u32(1).value<int64_t>(int64_t(i) * 100000);
    stream_t asks, asks_gt;
    asks.u32(renderer_req_get_clock_time).u32(renderer_req_get_start_time).u32(renderer_req_has_video);
    asks.u32(renderer_req_pause_graph).u32(renderer_req_run_graph).u32(renderer_req_get_start_time);
    asks_gt.u32(renderer_req_run_graph).u32(renderer_req_get_start_time).u32(renderer_req_pause_graph);
    return {{"answers", peer_input(d.data, {}, {})},
            {"silent", peer_input({}, {}, {})},
            {"answers_and_asks", peer_input(d.data, asks.data, asks_gt.data)}};
  }

  verdict_t run(const bytes_t& input) override {
    write_replies(run_->box().dir(), input);
    auto whole = [](const bytes_t& r) {
      if (r.size() < fixed_replies + 4) return false;
      uint32_t n = 0;
      std::memcpy(&n, r.data() + fixed_replies, 4);
      return r.size() >= fixed_replies + 4 + size_t(n) * 2;
    };
    const session_t s = run_->run(commands_, whole, answer_quiet_ms);
    end_peer();
    if (s.replies.size() >= fixed_replies + 4) {
      uint32_t n = 0;
      std::memcpy(&n, s.replies.data() + fixed_replies, 4);
      if (n > player_max_info_text)
        throw failure_t("the playback process passed on an info text of " + std::to_string(n) +
                        " units, beyond the player protocol's bound");
    }
    return s.verdict;
  }

  void close() override { run_.reset(); }

 private:
  // The peer of a session ends once its client has gone; one still there would be found by the next.
  void end_peer() {
    const std::wstring cls = renderer_class_name(run_->box().app_name().c_str());
    for (ULONGLONG end = ::GetTickCount64() + peer_gone_ms; ::GetTickCount64() < end; ::Sleep(20))
      if (!::FindWindowW(cls.c_str(), nullptr)) return;
    while (HWND left = ::FindWindowW(cls.c_str(), nullptr)) {
      DWORD id = 0;
      ::GetWindowThreadProcessId(left, &id);
      handle_t process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
      if (!process) throw failure_t("the renderer's peer stayed and cannot be ended");
      ::TerminateProcess(process.get(), 0);
      ::WaitForSingleObject(process.get(), peer_gone_ms);
    }
  }

  std::unique_ptr<server_run_t> run_;
  std::wstring wav_path_;
  bytes_t commands_;
};

}  // namespace

std::unique_ptr<target_t> make_renderer_client_target() { return std::make_unique<renderer_client_target_t>(); }

}  // namespace g_t::fuzz
