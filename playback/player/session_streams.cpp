// The source's streams as the main program sees them (commands 5 and 6). Main thread.
#include <cwchar>

#include "core/base/cs.h"
#include "playback/dshow/media_type.h"
#include "playback/player/session.h"

namespace g_t {

// Records are appended in stream order, but a stream whose Info fails gets none, so a record's
// position can differ from its stream index. If stream 1 of 3 fails, positions 0 and 1 hold the
// indexes 0 and 2.
void session_t::enum_streams() {
  if (!stream_select) return;
  DWORD count = 0;
  if (FAILED(stream_select->Count(&count))) return;
  for (DWORD i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* mt = nullptr;
    DWORD flags = 0, group = 0;
    LCID locale = 0;
    WCHAR* name = nullptr;
    if (FAILED(stream_select->Info(static_cast<long>(i), &mt, &flags, &locale, &group, &name, nullptr, nullptr)))
      continue;
    player_source_stream_t record = {};
    if (mt) {
      record.has_media_type = 1;
      record.majortype = mt->majortype;
      record.subtype = mt->subtype;
      delete_media_type(mt);
    }
    record.flags = flags;
    record.locale = locale;
    record.group = group;
    if (name) {
      const size_t capacity = sizeof record.name / sizeof record.name[0];
      // wcsncpy writes no terminator when the name fills the space, so a longer name is cut and
      // ended by hand.
      wcsncpy(record.name, name, capacity - 1);
      record.name[capacity - 1] = L'\0';
      ::CoTaskMemFree(name);
    }
    record.index = i;
    streams.push_back(record);
  }
}

void session_t::select_stream(uint32_t index) {
  // Keeps the renderer's run and pause requests out while the source switches streams.
  lock_t changing(&graph_change_lock);
  if (stream_select) stream_select->Enable(static_cast<long>(index), AMSTREAMSELECTENABLE_ENABLE);
  for (size_t chosen = 0; chosen < streams.size(); ++chosen) {
    if (streams[chosen].index != index) continue;
    const uint32_t group = streams[chosen].group;
    // One stream per group is marked: with groups 0, 0, 1, choosing index 1 clears the first two,
    // then marks the second, and leaves the third alone.
    for (player_source_stream_t& r : streams)
      if (r.group == group) r.selected = 0;
    streams[chosen].selected = 1;
    return;
  }
}

}  // namespace g_t
