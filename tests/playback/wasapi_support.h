// Pieces of the tests that play through the WASAPI renderer process from a real playback process: the
// renderer windows of a program, their processes, and a playback process set up on a "Wasapi: " output.
// Test thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/settings/audio_output.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/playback/player_harness.h"

namespace playback_test {

// The session's default null sink as a shared WASAPI output.
constexpr const wchar_t* wasapi_sink = L"Wasapi: velkin_stereo";

// Every renderer window of the program `app_name`, free or claimed.
inline std::vector<HWND> renderer_windows(const std::wstring& app_name) {
  struct search_t {
    std::wstring cls;
    std::vector<HWND> found;
  } search{g_t::renderer_class_name(app_name.c_str()), {}};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<search_t*>(p);
        wchar_t cls[256] = {};
        ::GetClassNameW(w, cls, 256);
        if (s->cls == cls) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The renderer window claimed for `video`, or null.
inline HWND keyed_renderer(const std::wstring& app_name, HWND video) {
  return ::FindWindowW(g_t::renderer_class_name(app_name.c_str()).c_str(),
                       g_t::renderer_keyed_title(app_name.c_str(), g_t::renderer_key(video)).c_str());
}

// The process of a window, opened to wait for its end and to end it; null when it cannot be opened.
inline HANDLE window_process(HWND window) {
  DWORD id = 0;
  ::GetWindowThreadProcessId(window, &id);
  return id ? ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id) : nullptr;
}

// Installs the renderer beside the playback process and starts it; false when it did not connect.
inline bool start_with_renderer(player_run_t& run) {
  run.box.install(g_t::renderer_exe_name);
  return run.start();
}

}  // namespace playback_test
