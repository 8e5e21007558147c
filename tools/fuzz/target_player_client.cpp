// Target "player_client": the main program's player client takes hostile replies from a peer started
// under the playback program's name. Every reply reader runs once or twice (the direct and the waited
// poll, stream records, the graph description, the channel divider's text and levels, item and video
// requests); a waited request may fail, nothing may crash, hang or hold memory by a count, and what the
// client keeps must be sound. Runner thread, whose waited requests run on the spot.
#include <cwchar>
#include <memory>

#include "core/async/async_errors.h"
#include "core/clients/player_protocol.h"
#include "player/process/process.h"
#include "tools/fuzz/client_peer.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

using process_t = player_view_t::process_t;

// The requests of one input, in order; each one's reply is read from the peer's single stream.
//   update: position, duration, state, device type, wasapi-e twice, [mute when wasapi-e], [volume
//           when not muted], pre-volume, the text, the 8 levels
//   streams, graph, set_path, is_video, repaint, update_async (the same replies), the text, position
bool run_requests(process_t& p) {
  p.update();
  std::vector<player_source_stream_t*> streams;
  auto waited = [](auto request) {
    try {
      request();
      return true;
    } catch (const failed_t&) {
      return false;
    }
  };
  waited([&] { p.get_source_streams_async(&streams); });
  for (const player_source_stream_t* s : streams)
    if (s->name[2047] != L'\0') throw failure_t("a stream record's name was kept without its end");
  process_t::free_source_streams(&streams);
  std::vector<player_view_t::ds_graph_item_t> graph;
  p.get_ds_graph(&graph);
  for (size_t i = 0; i < graph.size(); ++i)
    if (graph[i].name.find(L'\0') != std::wstring::npos) throw failure_t("a filter's name holds its end");
  p.set_path(L"C:\\item.wav");
  p.is_video();
  p.repaint_video();
  waited([&] { p.update_async(); });
  const std::wstring info = p.get_ch_div_info_async();
  if (info.size() > player_max_info_text || info.find(L'\0') != std::wstring::npos)
    throw failure_t("the channel divider's text was kept beyond its end");
  return waited([&] { p.get_position_async(); });
}

// A poll's replies: position, duration, state, device type, wasapi-e 0 twice (so volume, not mute),
// volume, pre-volume, the text, the levels.
std::string poll(const char* info) {
  return std::string("u32:25 u32:600 u32:2 u32:1 u32:0 u32:0 u32:-1200 u32:800 ") + info +
         " f64:0.5 f64:0.25 f64:0 f64:0 f64:0 f64:0 f64:0 f64:0.125 ";
}

class player_client_target_t : public target_t {
 public:
  std::string name() const override { return "player_client"; }
  bool is_pipe() const override { return true; }

  void open() override {
    peer_ = std::make_unique<client_peer_t>("fz_pclient", player_exe_name, player_pipe_suffix);
    options_.pipe_name = L"\\\\.\\pipe\\" + peer_->box().app_name() + player_pipe_suffix;
    options_.program_dir = peer_->box().dir();
    options_.timeout_s = [] { return 10; };
  }

  // Honest replies of the client's tests: a playing item with two streams and a graph of three
  // filters; a muted exclusive device without streams or graph; and replies that end early.
  std::vector<seed_t> seeds() override {
    const std::string src = "u32:3 text:src hex:0000 u32:0 u32:1 u32:0 u32:1 ";
    const std::string ab = "u32:4 text:ab hex:0000 text:c hex:0000 u32:1 u32:1 u32:0 u32:1 u32:2 u32:0xFFFFFFFF ";
    const std::string dst = "u32:3 text:dst hex:0000 u32:1 u32:3 u32:0xFFFFFFFF u32:0 ";
    const std::string rest = "u32:1 u32:1 u32:0 " + poll("u32:4 text:abc hex:0000") + "u32:3 text:on hex:0000 u32:30";
    const std::string muted = "u32:25 u32:600 u32:1 u32:2 u32:1 u32:1 u32:1 u32:1000 u32:1 hex:0000 fill:64:0 ";
    return {
        {"playing", reply_bytes(poll("u32:4 text:abc hex:0000") + "u32:2 fill:4152:0x41 fill:4152:0x42 u32:3 " + src +
                                ab + dst + rest)},
        {"muted_empty", reply_bytes(muted + "u32:0 u32:0 u32:0 u32:0 u32:0 " + muted + "u32:1 hex:0000 u32:0")},
        {"early_end", reply_bytes(poll("u32:2 text:x") + "u32:1 fill:100:0x41")},
    };
  }

  verdict_t run(const bytes_t& input) override {
    peer_->set_replies(input);
    process_t* p = nullptr;
    // A start the system refuses now and then (under Wine a new process may fail its own start) is the
    // machine's, not the input's: it is tried again.
    for (int attempt = 0; !p; ++attempt) {
      try {
        p = new process_t(options_);
      } catch (const process_t::start_failed_t&) {
        if (attempt == 2) throw failure_t("the peer could not be started");
      } catch (const failed_t&) {
        throw failure_t("the peer did not connect");
      }
    }
    bool whole = false;
    try {
      whole = run_requests(*p);
    } catch (...) {
      p->release();
      throw;
    }
    p->release();
    return whole ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override { peer_.reset(); }

 private:
  std::unique_ptr<client_peer_t> peer_;
  process_t::options_t options_;
};

}  // namespace

std::unique_ptr<target_t> make_player_client_target() { return std::make_unique<player_client_target_t>(); }

}  // namespace g_t::fuzz
