// A playlist edit on a new profile: its playlist holds one folder, "sample", which is deleted through
// the keys of the playlist pane. Test thread.
#pragma once
#include <windows.h>

#include "tests/support/process.h"

namespace g_t::test {

// The name the deleted folder leaves out of "playlist.bin".
constexpr const wchar_t* sample_folder = L"sample";

// "<Playlist>" opened in the pane's view `playlist`; below it "<Temporary>" (the window's own list,
// never kept), then "sample", which is deleted. False when the main window `frame` stops answering.
inline bool delete_sample_folder(HWND frame, HWND playlist) {
  post_key(playlist, VK_RIGHT);
  if (!answers(frame)) return false;
  ::Sleep(1000);  // the rows of the opened root come in
  for (int i = 0; i < 3; ++i) post_key(playlist, VK_UP);
  for (int i = 0; i < 2; ++i) post_key(playlist, VK_DOWN);
  post_key(playlist, VK_DELETE);
  return answers(frame);
}

}  // namespace g_t::test
