// The notification-area sweep after a playback process ends; any thread. Nothing to sweep yet: the
// player view brings the sweep with its pane.
#include "player/player_view.h"

namespace g_t {

void player_view_t::cleanup_tasktray() {}

}  // namespace g_t
