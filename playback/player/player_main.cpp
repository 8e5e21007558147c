// The playback process: connects to the main program's player pipe and serves its commands on the
// main thread until the main program goes, the pipe breaks, a command outlasts its time-out or
// command 14 ends it.
#include <windows.h>
#include <mmsystem.h>

#include "playback/player/commands.h"
#include "playback/player/player_process.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The audio renderer filter's clock and pumps wait in sleeps of 1 to 10 ms; since Windows 10 2004 the
  // timer resolution is each process's own, and at the default 15.6 ms each sleep lasts a whole tick.
  // Every end of this process is a quick exit, at which the system drops the request.
  ::timeBeginPeriod(1);
  g_t::install_wasapi_audio_renderer();
  g_t::start_player_process();
  g_t::command_loop();
}
