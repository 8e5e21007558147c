// Crashes after taking the playback process's crash handling, so that a test can see how such a crash
// ends: quietly, without the system's report.
#include <windows.h>

#include "playback/player/player_process.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  g_t::install_crash_handling();
  *static_cast<volatile int*>(nullptr) = 1;
  return 42;
}
