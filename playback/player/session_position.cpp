// A session's seeking, position, duration and state for the player commands. Main thread.
#include "playback/player/position_math.h"
#include "playback/player/session.h"

namespace g_t {

void session_t::seek(uint32_t position) {
  if (!media_seeking) return;
  const seek_t s = seek_position(position, ds_duration, shown_duration);
  requested = s.requested;
  target = s.target;
  // A graph sought after its end plays on and reports its completion again.
  ended = false;
  LONGLONG at = target;
  media_seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                              AM_SEEKING_NoPositioning);
}

uint32_t session_t::position_reply() {
  if (!media_seeking) return player_no_position;
  LONGLONG current = 0;
  media_seeking->GetCurrentPosition(&current);
  return reported_position(current, ds_duration, shown_duration, requested, target);
}

uint32_t session_t::duration_reply() const {
  return media_seeking ? reported_duration(shown_duration) : player_no_position;
}

void session_t::read_ds_duration() {
  LONGLONG duration = 0;
  if (media_seeking && SUCCEEDED(media_seeking->GetDuration(&duration))) ds_duration = duration;
}

uint32_t session_t::state_reply() {
  if (!media_control || ended) return 0;
  OAFilterState state = State_Stopped;
  media_control->GetState(0, &state);
  return state == State_Running ? 2 : state == State_Paused ? 1 : 0;
}

}  // namespace g_t
