// The requests that read a value of a playback process and keep it: position, duration, state,
// volumes, mute, output kind, video, levels. Direct forms on the calling thread keep the last value
// on a short reply; waited ones fail. Each holds cs for its exchange.
#include <cstring>

#include "core/async/async_errors.h"
#include "core/base/cs.h"
#include "player/process/process.h"
#include "player/process/process_scopes.h"

namespace g_t {

// Asks the playback process for one value at a time and mostly keeps the reply in an atomic field,
// which other threads read without the lock. Direct getters run the exchange on the calling thread
// under cs and go through this helper where a short reply should leave the kept value alone;
// waited getters throw failed_t instead. After one transfer breaks, later requests fail at once,
// so direct getters go on answering from what was kept, except the state, which falls to 0.
template <class Keep>
void player_view_t::process_t::query(uint32_t code, Keep keep) {
  lock_t l(&cs);
  uint32_t reply = 0;
  if (ask_u32(code, &reply)) keep(reply);
}

// Takes no lock itself, since waited holds cs around the lambda. failed() throws before keep runs,
// so the kept value survives a short reply here too.
template <class Keep>
void player_view_t::process_t::query_waited(uint32_t code, Keep keep) {
  waited([&] {
    uint32_t reply = 0;
    if (!ask_u32(code, &reply)) failed();
    keep(reply);
  });
}

// Until a first reply arrives the result is 0xFFFFFFFF. Units are 100 ms, so a reply of 125 means
// 12.5 seconds.
unsigned player_view_t::process_t::get_position() {
  ref_t ref(this);
  // A long request holds the pipe: the kept position answers instead of queueing behind it.
  if (busy_count > 0) return position;
  query(player_cmd_get_position, [this](uint32_t r) { position = r; });
  return position;
}

unsigned player_view_t::process_t::get_position_async() {
  ref_t ref(this);
  query_waited(player_cmd_get_position, [this](uint32_t r) { position = r; });
  return position;
}

unsigned player_view_t::process_t::get_duration() {
  ref_t ref(this);
  query(player_cmd_get_duration, [this](uint32_t r) { duration = r; });
  return duration;
}

unsigned player_view_t::process_t::get_duration_async() {
  ref_t ref(this);
  query_waited(player_cmd_get_duration, [this](uint32_t r) { duration = r; });
  return duration;
}

long player_view_t::process_t::get_state() {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  // Unlike the other kept values, a short reply overwrites this one with 0 (stopped), so a process
  // that has ended does not go on being reported as running.
  state = ask_u32(player_cmd_get_state, &reply) ? static_cast<int32_t>(reply) : 0;
  return state;
}

long player_view_t::process_t::get_state_async() {
  ref_t ref(this);
  waited([&] {
    uint32_t reply = 0;
    if (!ask_u32(player_cmd_get_state, &reply)) {
      // Must precede failed(), whose throw skips the assignment below.
      state = 0;
      failed();
    }
    state = static_cast<int32_t>(reply);
  });
  return state;
}

int player_view_t::process_t::get_volume() {
  ref_t ref(this);
  // The cast restores the sign: a reply of 0xFFFFFC18 becomes -1000, which is -10 dB.
  query(player_cmd_get_volume, [this](uint32_t r) { volume = static_cast<int32_t>(r); });
  return volume;
}

int player_view_t::process_t::get_volume_async() {
  ref_t ref(this);
  query_waited(player_cmd_get_volume, [this](uint32_t r) { volume = static_cast<int32_t>(r); });
  return volume;
}

bool player_view_t::process_t::get_mute() {
  ref_t ref(this);
  query(player_cmd_get_mute, [this](uint32_t r) { mute = r != 0; });
  return mute;
}

bool player_view_t::process_t::get_mute_async() {
  ref_t ref(this);
  query_waited(player_cmd_get_mute, [this](uint32_t r) { mute = r != 0; });
  return mute;
}

bool player_view_t::process_t::is_wasapi_e_() {
  ref_t ref(this);
  // Just the reply 1 counts as true; a reply of 2 would give false here but true for mute, which
  // tests for non-zero.
  query(player_cmd_is_wasapi_e_, [this](uint32_t r) { is_wasapi_e = r == 1; });
  return is_wasapi_e;
}

bool player_view_t::process_t::is_wasapi_e_async() {
  ref_t ref(this);
  query_waited(player_cmd_is_wasapi_e_, [this](uint32_t r) { is_wasapi_e = r == 1; });
  return is_wasapi_e;
}

int player_view_t::process_t::get_audio_dev_type() {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  // The read is skipped when the code did not go out whole. ask_u32 ends the same way, because a
  // failed write makes the following read fail at once.
  if (send(player_cmd_get_audio_dev_type) && read_u32(&reply)) audio_dev_type = static_cast<int32_t>(reply);
  return audio_dev_type;
}

int player_view_t::process_t::get_audio_dev_type_async() {
  ref_t ref(this);
  waited([&] {
    uint32_t reply = 0;
    if (!send(player_cmd_get_audio_dev_type) || !read_u32(&reply)) failed();
    audio_dev_type = static_cast<int32_t>(reply);
  });
  return audio_dev_type;
}

int player_view_t::process_t::get_pre_volume() {
  ref_t ref(this);
  query(player_cmd_get_pre_volume, [this](uint32_t r) { pre_volume = static_cast<int32_t>(r); });
  return pre_volume;
}

int player_view_t::process_t::get_pre_volume_async() {
  ref_t ref(this);
  query_waited(player_cmd_get_pre_volume, [this](uint32_t r) { pre_volume = static_cast<int32_t>(r); });
  return pre_volume;
}

bool player_view_t::process_t::is_video() {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  return ask_u32(player_cmd_is_video, &reply) && reply == 1;
}

bool player_view_t::process_t::is_video_async() {
  ref_t ref(this);
  // Declared outside the lambda because no field keeps this answer; it is read after the exchange
  // has finished.
  uint32_t reply = 0;
  waited([&] {
    if (!ask_u32(player_cmd_is_video, &reply)) failed();
  });
  return reply == 1;
}

bool player_view_t::process_t::repaint_video() {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  return ask_u32(player_cmd_repaint_video, &reply) && reply != 0;
}

void player_view_t::process_t::get_ch_div_levels(double* l) {
  ref_t ref(this);
  lock_t lock(&cs);
  double levels[8];
  send(player_cmd_get_ch_div_levels);
  // The local array takes the transfer, so a read that breaks off midway leaves the caller's eight
  // values untouched; update relies on this when it passes in the kept levels.
  if (read(levels, sizeof levels)) std::memcpy(l, levels, sizeof levels);
}

void player_view_t::process_t::get_ch_div_levels_async(double* l) {
  ref_t ref(this);
  waited([&] {
    double levels[8];
    send(player_cmd_get_ch_div_levels);
    if (!read(levels, sizeof levels)) failed();
    std::memcpy(l, levels, sizeof levels);
  });
}

std::wstring player_view_t::process_t::get_ch_div_info() {
  ref_t ref(this);
  lock_t l(&cs);
  // A failed read or a reply of length 0 leaves the earlier text in place. The returned copy is
  // made while cs is still held, so no other exchange can change the string during the copying.
  read_info(&ch_div_info);
  return ch_div_info;
}

std::wstring player_view_t::process_t::get_ch_div_info_async() { return get_ch_div_info(); }

}  // namespace g_t
