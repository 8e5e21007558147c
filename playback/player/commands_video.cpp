// Commands of the video window and picture (0, 23, 24, 25) and of the source's streams (5, 6). Main
// thread.
#include <evr.h>

#include "core/clients/player_protocol.h"
#include "playback/player/commands.h"

namespace g_t {

// The window is only remembered here; cmd_set_path and cmd_set_mem pass it on when they build, so
// it has to arrive before them.
void cmd_set_window(command_context_t& c) { c.process.video_window = c.pipe.read_window(); }

void cmd_is_video(command_context_t& c) { c.pipe.write_u32(c.session.is_video() ? 1 : 0); }

void cmd_set_window_size(command_context_t& c) {
  // Both fields are taken off the pipe, width first, before the display check, so a session
  // without video stays in step.
  const int32_t width = c.pipe.read_i32(), height = c.pipe.read_i32();
  if (!c.session.video_display) return;
  RECT rect = {0, 0, width, height};
  // A null source rectangle leaves the shown part of the picture unchanged; only the destination
  // is resized.
  c.session.video_display->SetVideoPosition(nullptr, &rect);
}

void cmd_repaint_video(command_context_t& c) {
  IMFVideoDisplayControl* display = c.session.video_display.get();
  uint32_t shown = 0;
  if (display && SUCCEEDED(display->RepaintVideo())) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    BYTE* image = nullptr;
    DWORD size = 0;
    LONGLONG time = 0;
    // A successful repaint is not enough for a 1: the current picture must also be readable. The
    // call allocates the image, and the caller has to free it.
    if (SUCCEEDED(display->GetCurrentImage(&header, &image, &size, &time)) && image) shown = 1;
    if (image) ::CoTaskMemFree(image);
  }
  c.pipe.write_u32(shown);
}

void cmd_get_source_streams(command_context_t& c) {
  const std::vector<player_source_stream_t>& streams = c.session.streams;
  // With no streams the count of 0 is the whole reply.
  c.pipe.write_u32(static_cast<uint32_t>(streams.size()));
  if (!streams.empty()) c.pipe.write(streams.data(), streams.size() * sizeof streams[0]);
}

void cmd_set_source_stream(command_context_t& c) { c.session.select_stream(c.pipe.read_u32()); }

}  // namespace g_t
