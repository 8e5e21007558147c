// The requests that set something in a playback process: window, position, stream, audio output,
// item, graph, play and pause, volumes, filter profile. Direct and sent forms run on the calling
// thread, waited ones through a_wait; each holds cs for its exchange.
#include <cstring>

#include "core/async/async_errors.h"
#include "core/base/cs.h"
#include "player/process/process.h"
#include "player/process/process_scopes.h"

namespace g_t {

namespace {

// Window handles travel in 32 bits; the playback process widens them back with sign extension, which
// gives the same handle in both builds.
uint32_t window_field(HWND w) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)); }

}  // namespace

// Declaration order matters in these methods: locals are destroyed in reverse, so cs is left
// first, then the busy count drops, and the reference goes last. The release may free the object,
// and both the lock and the count live in it, so ref must stay the first local.
void player_view_t::process_t::set_window(HWND w) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  send(player_cmd_set_window, {window_field(w)});
}

void player_view_t::process_t::set_window_async(HWND w) {
  ref_t ref(this);
  busy_t busy(this);
  waited([&] { send(player_cmd_set_window, {window_field(w)}); });
}

// Despite the suffix this runs on the calling thread and can block there while another exchange
// holds cs. No reply is read, so the caller learns nothing about the outcome.
void player_view_t::process_t::set_position_async(unsigned p) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  send(player_cmd_set_position_async, {p});
}

// Opens no busy mark, so busy_count does not show this request while it waits. The int travels as
// its 32-bit pattern: -1 goes out as 0xFFFFFFFF.
void player_view_t::process_t::set_source_stream_async(int i) {
  ref_t ref(this);
  waited([&] { send(player_cmd_set_source_stream_async, {static_cast<uint32_t>(i)}); });
}

// The caller must already hold cs, since the writes and the read form one exchange. A true result
// only means that a reply arrived; its value is left to the caller to judge.
bool player_view_t::process_t::send_audio_output(uint32_t code, const player_audio_output_t* o, uint32_t* reply) {
  byte_vector_t record;
  // Serialized into memory first because the byte count has to go out ahead of the record.
  o->serialize(record);
  write_u32(code);
  write_u32(static_cast<uint32_t>(record.size()));
  write(record.data(), static_cast<int>(record.size()));
  return read_u32(reply);
}

bool player_view_t::process_t::set_audio_output(const player_audio_output_t* o) {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  // Two conditions count as success together: the reply was read, and it is exactly 1. The zero
  // start value keeps an unread reply from passing as success.
  return send_audio_output(player_cmd_set_audio_output, o, &reply) && reply == 1;
}

bool player_view_t::process_t::update_audio_output(const player_audio_output_t* o) {
  ref_t ref(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  return send_audio_output(player_cmd_update_audio_output, o, &reply) && reply == 1;
}

// Only a reply that could not be read goes to failed(); a reply other than 1 is an ordinary false
// for the caller. The lambda fills reply by reference, so it must have finished before the return
// line reads it.
bool player_view_t::process_t::update_audio_output_async(const player_audio_output_t* o) {
  ref_t ref(this);
  uint32_t reply = 0;
  waited([&] {
    if (!send_audio_output(player_cmd_update_audio_output, o, &reply)) failed();
  });
  return reply == 1;
}

// The field order is the protocol: command, timeout, length, text, start. Needs cs held and a
// non-null, terminated path, as wcslen reads it at once.
bool player_view_t::process_t::send_path(const wchar_t* path, unsigned start, uint32_t* reply) {
  const size_t n = std::wcslen(path);
  write_u32(player_cmd_set_path);
  write_u32(timeout_ms());
  write_u32(static_cast<uint32_t>(n));
  // The length field leaves out the terminator but the bytes include it. For "C:\a.mp3" the field
  // says 8 and 9 characters follow, 18 bytes with a 2-byte wchar_t. Changing one side alone would
  // shift every later field.
  write(path, static_cast<int>((n + 1) * sizeof(wchar_t)));
  write_u32(start);
  return read_u32(reply);
}

bool player_view_t::process_t::set_path(const wchar_t* path) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  return send_path(path, 0, &reply) && reply == 1;
}

// Here a reply other than 1 is treated like a missing one: both go to failed(), as the method has
// no result to return.
void player_view_t::process_t::set_path_async(const wchar_t* path, unsigned start) {
  ref_t ref(this);
  busy_t busy(this);
  waited([&] {
    uint32_t reply = 0;
    if (!send_path(path, start, &reply) || reply != 1) failed();
  });
}

// Same layout as send_path, but the length is the exact byte count with no terminator. A size of 0
// is still sent as a complete request with an empty body.
bool player_view_t::process_t::send_mem(const void* data, int size, unsigned start, uint32_t* reply) {
  if (size < 0) return false;  // nothing is sent: the process would wait for bytes that never come
  write_u32(player_cmd_set_mem);
  write_u32(timeout_ms());
  write_u32(static_cast<uint32_t>(size));
  write(data, size);
  write_u32(start);
  return read_u32(reply);
}

bool player_view_t::process_t::set_mem(const void* data, int size) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  // A negative size makes send_mem return false before any write, so the exchange stays in step
  // and the caller just gets false.
  return send_mem(data, size, 0, &reply) && reply == 1;
}

void player_view_t::process_t::set_mem_async(const void* data, int size, unsigned start) {
  ref_t ref(this);
  busy_t busy(this);
  waited([&] {
    uint32_t reply = 0;
    if (!send_mem(data, size, start, &reply) || reply != 1) failed();
  });
}

bool player_view_t::process_t::init_graph() {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  uint32_t reply = 0;
  return ask_u32(player_cmd_init_graph, &reply, {timeout_ms()}) && reply == 1;
}

void player_view_t::process_t::init_graph_async() {
  ref_t ref(this);
  busy_t busy(this);
  waited([&] {
    uint32_t reply = 0;
    if (!ask_u32(player_cmd_init_graph, &reply, {timeout_ms()}) || reply != 1) failed();
  });
}

// The inner block ends the busy mark and leaves cs before update_async runs, while ref still keeps
// the object alive for that call. The update follows only a confirmed start.
bool player_view_t::process_t::play() {
  ref_t ref(this);
  bool played = false;
  {
    busy_t busy(this);
    lock_t l(&cs);
    uint32_t reply = 0;
    played = ask_u32(player_cmd_play, &reply) && reply == 1;
  }
  if (played) update_async();
  return played;
}

void player_view_t::process_t::play_async() {
  ref_t ref(this);
  {
    busy_t busy(this);
    waited([&] {
      uint32_t reply = 0;
      if (!ask_u32(player_cmd_play, &reply) || reply != 1) failed();
    });
  }
  // Unlike play(), no reply is tested here: the update follows whenever the wait returns normally.
  update_async();
}

void player_view_t::process_t::pause_async() {
  ref_t ref(this);
  {
    busy_t busy(this);
    waited([&] { send(player_cmd_pause_async); });
  }
  update_async();
}

void player_view_t::process_t::set_volume_async(int v) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  // A negative value keeps its bits: -100 is sent as 4294967196 and is -100 again once read as a
  // signed 32-bit number.
  send(player_cmd_set_volume_async, {static_cast<uint32_t>(v)});
}

// cs covers the send alone; mute is written outside it, so holding cs does not guard that flag.
void player_view_t::process_t::set_mute_async(bool m) {
  ref_t ref(this);
  busy_t busy(this);
  // Muting shows at once, whatever becomes of the request; unmuting only once it has gone.
  if (m) mute = true;
  {
    lock_t l(&cs);
    send(player_cmd_set_mute_async, {m ? 1u : 0u});
  }
  if (!m) mute = false;
}

void player_view_t::process_t::set_pre_volume_async(int g) {
  ref_t ref(this);
  busy_t busy(this);
  waited([&] { send(player_cmd_set_pre_volume_async, {static_cast<uint32_t>(g)}); });
}

void player_view_t::process_t::set_window_size(int w, int h) {
  ref_t ref(this);
  busy_t busy(this);
  lock_t l(&cs);
  send(player_cmd_set_window_size, {static_cast<uint32_t>(w), static_cast<uint32_t>(h)});
}

// A null profile and one with an empty list look the same on the wire: a count of 0 and nothing
// after it. No reply is read. Needs cs held, so that no other request lands between the names.
void player_view_t::process_t::send_ds_filter(const ds_filter_t* f) {
  write_u32(player_cmd_set_ds_filter);
  write_u32(f ? static_cast<uint32_t>(f->filters.size()) : 0u);
  if (!f) return;
  for (const std::wstring& name : f->filters) {
    // Here the length does count the terminator, unlike in send_path: "abc" is sent as 4, followed
    // by 4 characters.
    const uint32_t m = static_cast<uint32_t>(name.size() + 1);
    write_u32(m);
    write(name.c_str(), static_cast<int>(m * sizeof(wchar_t)));
  }
}

void player_view_t::process_t::set_ds_filter(const ds_filter_t* f) {
  ref_t ref(this);
  lock_t l(&cs);
  send_ds_filter(f);
}

void player_view_t::process_t::set_ds_filter_async(const ds_filter_t* f) {
  ref_t ref(this);
  waited([&] { send_ds_filter(f); });
}

void player_view_t::process_t::set_is_soft_volume_async(bool s) {
  ref_t ref(this);
  lock_t l(&cs);
  send(player_cmd_set_is_soft_volume_async, {s ? 1u : 0u});
}

}  // namespace g_t
