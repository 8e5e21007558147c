// The playback process: connects to the main program's player pipe and serves its commands on the
// main thread until the main program goes, the pipe breaks, a command outlasts its time-out or
// command 14 ends it.
#include <windows.h>

#include "playback/player/commands.h"
#include "playback/player/player_process.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  g_t::install_wasapi_audio_renderer();
  g_t::start_player_process();
  g_t::command_loop();
}
