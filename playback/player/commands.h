// The player pipe's commands 0 to 32 as the playback process serves them, one at a time, on the main
// thread; each reads its fields, acts on the first session and writes its reply.
#pragma once
#include <cstdint>

#include "playback/player/player_pipe.h"
#include "playback/player/player_process.h"
#include "playback/player/session.h"

namespace g_t {

struct command_context_t {
  player_pipe_t& pipe;
  player_process_t& process;
  session_t& session;
};

// Serves one command; a code above 32 is consumed without a reply.
void serve_command(uint32_t code, command_context_t& c);

// Reads commands until the process ends.
[[noreturn]] void command_loop();

// The handlers, by facet (commands_*.cpp).
void cmd_set_window(command_context_t& c);
void cmd_set_position(command_context_t& c);
void cmd_get_position(command_context_t& c);
void cmd_get_duration(command_context_t& c);
void cmd_get_state(command_context_t& c);
void cmd_get_source_streams(command_context_t& c);
void cmd_set_source_stream(command_context_t& c);
void cmd_set_audio_output(command_context_t& c);
void cmd_update_audio_output(command_context_t& c);
void cmd_set_path(command_context_t& c);
void cmd_set_mem(command_context_t& c);
void cmd_init_graph(command_context_t& c);
void cmd_play(command_context_t& c);
void cmd_pause(command_context_t& c);
void cmd_terminate(command_context_t& c);
void cmd_set_volume(command_context_t& c);
void cmd_get_volume(command_context_t& c);
void cmd_set_mute(command_context_t& c);
void cmd_get_mute(command_context_t& c);
void cmd_is_wasapi_e(command_context_t& c);
void cmd_get_audio_dev_type(command_context_t& c);
void cmd_set_pre_volume(command_context_t& c);
void cmd_get_pre_volume(command_context_t& c);
void cmd_is_video(command_context_t& c);
void cmd_set_window_size(command_context_t& c);
void cmd_repaint_video(command_context_t& c);
void cmd_get_ch_div_levels(command_context_t& c);
void cmd_get_ch_div_info(command_context_t& c);
void cmd_set_ds_filter(command_context_t& c);
void cmd_reopen(command_context_t& c);
void cmd_set_is_soft_volume(command_context_t& c);
void cmd_get_ds_graph(command_context_t& c);
void cmd_set_timeout(command_context_t& c);

// Command 8's reply for a parsed record: 1 when there is no built output, the device differs or the
// new output is a plain one; for a channel-divider output the answer of whichever crossover runs it
// (0 when none does).
uint32_t update_audio_output_reply(const audio_path_t* path, wasapi_filter_t* wasapi,
                                   const player_audio_output_t& next);

}  // namespace g_t
