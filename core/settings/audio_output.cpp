// The audio-output record's wire form; runs wherever the player and playback processes handle it.
#include "core/settings/audio_output.h"

#include <windows.h>

#include "core/base/thread_record.h"

void player_audio_output_t::serialize(g_t::byte_vector_t& out) const {
  g_t::append_text(out, name);
  g_t::append_u32(out, kind);
  g_t::append_bytes(out, &volume, 4);
  g_t::append_u32(out, mute);
  g_t::append_u32(out, is_soft_volume);
  g_t::append_bytes(out, &pre_volume, 4);
  if (kind == ch_div_kind) params.serialize(out);
}

bool player_audio_output_t::deserialize(const void* bytes, size_t length) {
  TRACE_ENTER();
  player_audio_output_t r = *this;
  g_t::byte_reader_t in(bytes, length);
  if (!in.read_text(r.name)) r.name.clear();
  in.read_value(r.kind);  // a cut ends the reading: later fields keep their values
  in.read_value(r.volume);
  in.read_value(r.mute);
  in.read_value(r.is_soft_volume);
  in.read_value(r.pre_volume);
  if (r.kind == ch_div_kind) {
    if (!r.params.deserialize(in.rest(), in.remaining())) return false;
  } else if (r.kind != plain_kind) {
    return false;
  }
  *this = std::move(r);
  return true;
}

bool player_audio_output_t::is_exclusive() const {
  static const wchar_t prefix[] = L"Wasapi-E: ";
  const int n = int(sizeof prefix / sizeof prefix[0]) - 1;
  const std::wstring& d = device();
  return d.size() >= size_t(n) && ::CompareStringOrdinal(d.c_str(), n, prefix, n, TRUE) == CSTR_EQUAL;
}
