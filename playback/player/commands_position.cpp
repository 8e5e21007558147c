// Commands of position, duration and state (1 to 4). Main thread.
#include "core/clients/player_protocol.h"
#include "playback/player/commands.h"

namespace g_t {

namespace {

// While the renderer holds this player paused (it is the preloaded next item), its position is 0. The
// renderer runs it once the item before has drained, which on a loaded machine can come well after the
// main program saw that item's end and asked here: a 0 would make it drop this prepared item.
constexpr int renderer_pause_looks = 300;
constexpr DWORD renderer_pause_step_ms = 10;

}  // namespace

void cmd_set_position(command_context_t& c) { c.session.seek(c.pipe.read_u32()); }

void cmd_get_position(command_context_t& c) {
  session_t& s = c.session;
  // Held and then run: the item has started even within its first 100 ms, which would read as 0.
  const bool held = s.media_seeking && s.wasapi_filter && !s.wasapi_filter->running();
  if (held) {
    int looks = 0;
    while (looks < renderer_pause_looks && !s.wasapi_filter->running()) {
      ::Sleep(renderer_pause_step_ms);
      ++looks;
    }
    if (!s.wasapi_filter->running()) {
      c.pipe.write_u32(0);
      return;
    }
  }
  const uint32_t reply = s.position_reply();
  c.pipe.write_u32(held && reply == 0 ? 1 : reply);
}

void cmd_get_duration(command_context_t& c) { c.pipe.write_u32(c.session.duration_reply()); }

void cmd_get_state(command_context_t& c) { c.pipe.write_u32(c.session.state_reply()); }

}  // namespace g_t
