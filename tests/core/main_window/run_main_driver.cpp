// Uses the main program of a run of tools/run_built.sh as its user does, from inside that run's Wine
// session (tests/core/scripts/run_main_end_test.sh starts it):
//   run_main_driver.exe edit    deletes the "sample" folder from a new profile's playlist, then closes
//   run_main_driver.exe close   closes
// The window is closed by a click on its caption's close box. Exits with 0 once the window has gone;
// with 1 and a line on the standard error when a step could not be made.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "tests/core/main_window/sample_folder_edit.h"
#include "tests/support/process.h"

namespace {

using g_t::test::visible_child;
using g_t::test::wait_until;

int fail(const char* step) {
  std::fprintf(stderr, "run_main_driver: %s\n", step);
  return 1;
}

// The shown main window of the session's one program (its spare is hidden).
HWND shown_main_window() {
  for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, L"main_window_t", nullptr)) != nullptr;)
    if (::IsWindowVisible(w)) return w;
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool edit = argc > 1 && std::wcscmp(argv[1], L"edit") == 0;
  HWND frame = nullptr;
  // Its panes exist once the file list shows: keys before that reach nothing.
  if (!wait_until(120000, [&] {
        frame = shown_main_window();
        return frame && visible_child(frame, L"filelist_view_t") && g_t::test::answers(frame);
      }))
    return fail("no main window showed its file list");
  if (edit) {
    HWND playlist = visible_child(frame, L"playlist_view_t");
    if (!playlist) return fail("the playlist is not shown");
    if (!g_t::test::delete_sample_folder(frame, playlist)) return fail("the window stopped answering");
  }
  if (!g_t::test::click_close_box(frame)) return fail("the window has no close box");
  if (!wait_until(60000, [&] { return !::IsWindow(frame); })) return fail("the window did not close");
  return 0;
}
