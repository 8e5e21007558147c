// Commands that build, run and end the graph, name its filters, describe it and set the time-out
// (9 to 14, 28, 29, 31, 32). Main thread.
#include <algorithm>
#include <new>

#include "core/clients/player_protocol.h"
#include "playback/player/commands.h"

namespace g_t {

namespace {

// A reply of 0 to commands 9, 10 and 11 is followed by the end of the process.
void reply_built(command_context_t& c, bool ok) {
  c.pipe.write_u32(ok ? 1 : 0);
  if (!ok) shut_down_and_exit();
}

}  // namespace

void cmd_set_path(command_context_t& c) {
  c.process.command_timeout = c.pipe.read_u32();
  std::wstring path = c.pipe.read_path();
  const uint32_t start = c.pipe.read_u32();
  reply_built(c, c.session.set_path(path.c_str(), {}, start, c.process.video_window));
}

void cmd_set_mem(command_context_t& c) {
  c.process.command_timeout = c.pipe.read_u32();
  const uint32_t count = c.pipe.read_u32();
  std::vector<uint8_t> bytes;
  bool held = count <= player_max_item_bytes;
  if (held) {
    try {
      bytes.reserve(count);
    } catch (const std::bad_alloc&) {
      held = false;
    }
  }
  // An item larger than the protocol allows, or than this process can hold, ends it as a failed build.
  if (!held) {
    c.pipe.write_u32(0);
    shut_down_and_exit();
  }
  // The room is taken in use piece by piece as the bytes arrive: a count with nothing behind it (a peer
  // out of step) leaves the process's memory as it was, not filled with 2 GB of zeros.
  constexpr size_t piece = size_t(1) << 20;
  while (bytes.size() < count) {
    const size_t at = bytes.size();
    bytes.resize(at + std::min<size_t>(piece, count - at));
    c.pipe.read(bytes.data() + at, bytes.size() - at);
  }
  const uint32_t start = c.pipe.read_u32();
  reply_built(c, c.session.set_path(nullptr, std::move(bytes), start, c.process.video_window));
}

void cmd_init_graph(command_context_t& c) {
  c.process.command_timeout = c.pipe.read_u32();
  const bool ok = c.session.set_audio_output(c.process.current_audio_output.get());
  if (ok) {
    c.session.enum_streams();
    c.session.read_ds_duration();
  }
  reply_built(c, ok);
}

void cmd_play(command_context_t& c) {
  session_t& s = c.session;
  LONGLONG duration = 0;
  bool ok = s.media_seeking && s.media_control && SUCCEEDED(s.media_seeking->GetDuration(&duration));
  // A still picture has no duration: it is shown paused.
  if (ok) ok = SUCCEEDED(duration == 0 ? s.media_control->Pause() : s.media_control->Run());
  if (ok) {
    const player_audio_output_t* output = c.process.current_audio_output.get();
    // Exclusive outputs get their volume once their stream runs; soft volume is applied here too.
    if (output && (output->is_exclusive() || output->is_soft_volume)) s.apply_volume(*output);
  }
  c.pipe.write_u32(ok ? 1 : 0);
}

void cmd_pause(command_context_t& c) {
  session_t& s = c.session;
  if (!s.media_control || FAILED(s.media_control->Pause())) return;
  for (;;) {
    OAFilterState state = State_Running;
    if (FAILED(s.media_control->GetState(0, &state)) || state == State_Paused) return;
    ::SwitchToThread();
  }
}

void cmd_terminate(command_context_t& c) {
  const uint32_t keep_renderer = c.pipe.read_u32();
  shutdown_process(keep_renderer != 0);
  wait_for_shutdown();  // another thread is shutting down already
}

void cmd_set_ds_filter(command_context_t& c) {
  const uint32_t count = c.pipe.read_u32();
  if (count > player_max_filter_names) player_pipe_t::broken();
  for (uint32_t i = 0; i < count; ++i) c.session.ds_filters.push_back({c.pipe.read_name(), {}});
}

// A second session would wait for the first to be retired, which nothing does: the command is read
// whole and answered 0, and the first session plays on.
void cmd_reopen(command_context_t& c) {
  c.process.command_timeout = c.pipe.read_u32();
  c.pipe.read_path();
  c.pipe.write_u32(0);
}

void cmd_get_ds_graph(command_context_t& c) {
  player_graph_t graph;
  if (!c.session.describe_graph(&graph)) {
    c.pipe.write_u32(0);
    return;
  }
  const std::vector<uint8_t> bytes = encode_player_graph(graph);
  c.pipe.write(bytes.data(), bytes.size());
}

void cmd_set_timeout(command_context_t& c) { c.process.command_timeout = c.pipe.read_u32(); }

}  // namespace g_t
