// Commands of the audio output: the record, volumes, mute, the WASAPI mode queries, pre-volume and
// the crossover's levels and info (7, 8, 15 to 22, 26, 27, 30). Main thread.
#include <cstring>

#include "core/clients/player_protocol.h"
#include "playback/player/commands.h"

namespace g_t {

namespace {

// Longest audio-output record a request may carry (a profile is a few kilobytes).
constexpr uint32_t max_record_bytes = 16u << 20;

// The record of commands 7 and 8, read from defaults; false when it does not parse.
bool read_record(command_context_t& c, player_audio_output_t* record) {
  const std::vector<uint8_t> block = c.pipe.read_block(max_record_bytes);
  return record->deserialize(block.data(), block.size());
}

// The crossover running in this process ahead of its renderer, or none.
ch_div_t* local_dsp(session_t& s) {
  return s.audio_path && s.audio_path->ch_div ? s.audio_path->ch_div.get() : nullptr;
}

// The crossover running in the renderer process, reached through the WASAPI filter.
wasapi_filter_t* renderer_dsp(session_t& s) {
  return s.audio_path && s.audio_path->in_renderer ? s.wasapi_filter.get() : nullptr;
}

}  // namespace

// Only stores the record: no running graph is touched, and cmd_init_graph later builds the output
// from what is stored here. A record that does not parse is answered 0 and leaves the earlier one
// in force.
void cmd_set_audio_output(command_context_t& c) {
  auto record = std::make_unique<player_audio_output_t>();
  const bool parsed = read_record(c, record.get());
  if (parsed) c.process.current_audio_output = std::move(record);
  c.pipe.write_u32(parsed ? 1 : 0);
}

uint32_t update_audio_output_reply(const audio_path_t* path, wasapi_filter_t* wasapi,
                                   const player_audio_output_t& next) {
  if (!path || path->name != next.name || next.kind == player_audio_output_t::plain_kind) return 1;
  // From here on the path exists under the same name, so its built output can take the new
  // settings; a kind that is neither plain nor channel-divider is answered 0 with nothing changed.
  if (next.kind != player_audio_output_t::ch_div_kind) return 0;
  // Without a WASAPI filter an in_renderer path falls through to the crossover of this process,
  // and to 0 when there is none either.
  if (path->in_renderer && wasapi) return wasapi->update_ch_div_params(next);
  if (path->ch_div) return path->ch_div->dsp().set_params(next.params) ? 1 : 0;
  return 0;
}

void cmd_update_audio_output(command_context_t& c) {
  auto record = std::make_unique<player_audio_output_t>();
  if (!read_record(c, record.get())) {
    c.pipe.write_u32(0);
    return;
  }
  session_t& s = c.session;
  // The reply must be worked out before the move below, since it reads *record. The record then
  // becomes current whatever the reply, so a later cmd_init_graph builds from it even after a 0 or
  // a 1.
  const uint32_t reply = update_audio_output_reply(s.audio_path.get(), s.wasapi_filter.get(), *record);
  c.process.current_audio_output = std::move(record);
  c.pipe.write_u32(reply);
}

void cmd_set_volume(command_context_t& c) {
  const int32_t volume = c.pipe.read_i32();
  // The volume is kept in the record even when there is no graph to set it on, because cmd_play
  // hands that record to apply_volume for exclusive and soft-volume outputs. No reply is written.
  if (c.process.current_audio_output) c.process.current_audio_output->volume = volume;
  if (c.session.basic_audio) c.session.basic_audio->put_Volume(volume);
}

void cmd_get_volume(command_context_t& c) {
  long volume = 0;
  if (!c.session.basic_audio || FAILED(c.session.basic_audio->get_Volume(&volume))) {
    // IBasicAudio volumes run from -10,000 to 0, so 1 cannot be mistaken for one. A real volume
    // travels as its two's complement: -600 is sent as 0xFFFFFDA8.
    c.pipe.write_u32(1);
    return;
  }
  if (c.process.current_audio_output) c.process.current_audio_output->volume = volume;
  c.pipe.write_u32(static_cast<uint32_t>(volume));
}

void cmd_set_mute(command_context_t& c) {
  // The field is read before the filter is looked for, so that the pipe stays in step when there
  // is none; the value is then dropped.
  const uint32_t mute = c.pipe.read_u32();
  if (c.session.wasapi_filter) c.session.wasapi_filter->set_mute(mute != 0 ? 1 : 0);
}

void cmd_get_mute(command_context_t& c) {
  wasapi_filter_t* w = c.session.wasapi_filter.get();
  c.pipe.write_u32(w && w->mute() != 0 ? 1 : 0);
}

void cmd_is_wasapi_e(command_context_t& c) {
  wasapi_filter_t* w = c.session.wasapi_filter.get();
  c.pipe.write_u32(w && w->exclusive_mode() == 0 ? 1 : 0);
}

void cmd_get_audio_dev_type(command_context_t& c) {
  wasapi_filter_t* w = c.session.wasapi_filter.get();
  // 0 without a WASAPI filter, 1 in shared mode, 2 otherwise.
  c.pipe.write_u32(!w ? 0 : w->shared_mode() != 0 ? 1 : 2);
}

void cmd_set_pre_volume(command_context_t& c) {
  // The gain arrives in thousandths: 500 becomes 0.5. It goes to a single stage, with the local
  // crossover taking precedence over the WASAPI filter and that over the pre-volume filter;
  // cmd_get_pre_volume must look in the same order to report the value in use.
  const double gain = c.pipe.read_i32() * 0.001;
  session_t& s = c.session;
  if (ch_div_t* dsp = local_dsp(s)) {
    dsp->dsp().pre_gain = gain;
  } else if (!s.wasapi_filter) {
    if (s.pre_volume) s.pre_volume->set_gain(gain);
  } else {
    s.wasapi_filter->set_pre_volume(gain);
    // The renderer applies the gain; here it would apply a second time.
    if (s.pre_volume) s.pre_volume->set_gain(1.0);
  }
}

void cmd_get_pre_volume(command_context_t& c) {
  session_t& s = c.session;
  double gain = 1.0;
  if (ch_div_t* dsp = local_dsp(s))
    gain = dsp->dsp().pre_gain;
  else if (s.wasapi_filter)
    gain = s.wasapi_filter->pre_volume();
  else if (s.pre_volume)
    gain = s.pre_volume->gain();
  // Back to thousandths with the fraction cut: 0.5 gives 500, and 1000 is the answer when no stage
  // exists. The step through int32_t matters because converting a negative double straight to an
  // unsigned type is undefined.
  c.pipe.write_u32(static_cast<uint32_t>(static_cast<int32_t>(gain * 1000)));
}

void cmd_get_ch_div_levels(command_context_t& c) {
  // The reply is 64 bytes in every case, eight doubles of 8 bytes; they stay zero when no
  // crossover runs.
  uint8_t levels[64] = {};
  if (wasapi_filter_t* w = renderer_dsp(c.session)) {
    w->ch_div_levels(levels);
  } else if (ch_div_t* dsp = local_dsp(c.session)) {
    double values[8];
    for (int i = 0; i < 8; ++i) values[i] = dsp->dsp().levels[i];
    std::memcpy(levels, values, sizeof levels);
    // Raised only after the eight values are copied, so reading the levels has a side effect on
    // the DSP.
    dsp->dsp().levels_reset = true;
  }
  c.pipe.write(levels, sizeof levels);
}

void cmd_get_ch_div_info(command_context_t& c) {
  std::wstring info;
  if (wasapi_filter_t* w = renderer_dsp(c.session))
    info = w->ch_div_info();
  else if (ch_div_t* dsp = local_dsp(c.session))
    info = dsp->dsp().get_info();
  // Written even when no crossover runs, as an empty text, so the peer still gets its reply.
  c.pipe.write_text(info);
}

void cmd_set_is_soft_volume(command_context_t& c) {
  const uint32_t flag = c.pipe.read_u32();
  if (c.session.wasapi_filter) c.session.wasapi_filter->set_soft_volume(flag != 0);
}

}  // namespace g_t
