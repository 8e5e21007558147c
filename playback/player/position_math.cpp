// Position arithmetic of the player commands; any thread.
#include "playback/player/position_math.h"

#include "core/clients/player_protocol.h"

namespace g_t {

seek_t seek_position(uint32_t p, int64_t ds_duration, int64_t shown_duration) {
  seek_t s;
  s.requested = static_cast<int64_t>(p) * player_position_unit;
  int64_t scaled = 0;
  if (shown_duration == 0 || __builtin_mul_overflow(static_cast<int64_t>(p), ds_duration, &scaled)) {
    s.target = ds_duration;
    return s;
  }
  int64_t target = 0;
  if (__builtin_mul_overflow(scaled / shown_duration, player_position_unit, &target)) target = ds_duration;
  s.target = target;
  return s;
}

uint32_t reported_position(int64_t c, int64_t ds_duration, int64_t shown_duration, int64_t requested,
                           int64_t target) {
  const int64_t value = c == ds_duration ? shown_duration : c + (requested - target);
  return static_cast<uint32_t>(value / 1000 / 1000);
}

uint32_t reported_duration(int64_t shown_duration) {
  return static_cast<uint32_t>(shown_duration / player_position_unit);
}

}  // namespace g_t
