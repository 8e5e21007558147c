// The command loop: liveness, the command code, the watchdog around each command. Main thread.
#include "core/clients/player_protocol.h"
#include "playback/player/commands.h"

namespace g_t {

namespace {

using handler_t = void (*)(command_context_t&);

const handler_t handlers[player_cmd_last + 1] = {
    cmd_set_window,        cmd_set_position,       cmd_get_position,        cmd_get_duration,
    cmd_get_state,         cmd_get_source_streams, cmd_set_source_stream,   cmd_set_audio_output,
    cmd_update_audio_output, cmd_set_path,         cmd_set_mem,             cmd_init_graph,
    cmd_play,              cmd_pause,              cmd_terminate,           cmd_set_volume,
    cmd_get_volume,        cmd_set_mute,           cmd_get_mute,            cmd_is_wasapi_e,
    cmd_get_audio_dev_type, cmd_set_pre_volume,    cmd_get_pre_volume,      cmd_is_video,
    cmd_set_window_size,   cmd_repaint_video,      cmd_get_ch_div_levels,   cmd_get_ch_div_info,
    cmd_set_ds_filter,     cmd_reopen,             cmd_set_is_soft_volume,  cmd_get_ds_graph,
    cmd_set_timeout,
};

}  // namespace

void serve_command(uint32_t code, command_context_t& c) {
  if (code <= player_cmd_last) handlers[code](c);
}

void command_loop() {
  player_process_t& p = player_process_t::inst();
  player_pipe_t pipe(p.player_pipe);
  for (;;) {
    if (!is_app_alive()) shut_down_and_exit();
    uint32_t code = 0;
    if (!pipe.read_code(code)) shut_down_and_exit();
    command_context_t c{pipe, p, p.first_session()};
    // The deadline uses the time-out in force now; a command that carries one sets it for later ones.
    const int32_t seq = p.watchdog().arm(p.command_timeout);
    serve_command(code, c);
    p.watchdog().finish(seq);
  }
}

}  // namespace g_t
