// The two pumps that answer the renderer's requests on the u and u_gt pipes: pause and run the graph, its
// clock, the stream start time and whether the item shows video. Each pump runs on a thread of its own and
// takes neither the connection lock nor the renderer mutex: the renderer orders its requests per channel.
// A run or pause waits for a change of the graph's filters in progress (the session's graph change lock).
#include <windows.h>
#include <ole2.h>

#include "core/base/cs.h"
#include "core/base/pipe_io.h"
#include "playback/player/session.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"
#include "playback/renderer/renderer_protocol.h"

namespace g_t {

namespace {

// How long request 3 waits for a graph the renderer has just told to run.
constexpr int running_looks = 100;
constexpr DWORD running_step_ms = 1;

int64_t graph_clock_time(session_t& s) {
  com_ptr_t<IMediaFilter> filter;
  com_ptr_t<IReferenceClock> clock;
  REFERENCE_TIME now = 0;
  if (s.graph && SUCCEEDED(s.graph->QueryInterface(IID_IMediaFilter, filter.put_void())) &&
      SUCCEEDED(filter->GetSyncSource(clock.put())) && clock)
    clock->GetTime(&now);
  return now;
}

uint32_t has_video(session_t& s) {
  SIZE native = {}, aspect = {};
  return s.video_display && SUCCEEDED(s.video_display->GetNativeVideoSize(&native, &aspect)) && native.cx != 0 &&
                 native.cy != 0
             ? 1
             : 0;
}

}  // namespace

DWORD WINAPI wasapi_audio_renderer_t::renderer_t::u_pump_main(void* self) {
  static_cast<renderer_t*>(self)->pump(static_cast<renderer_t*>(self)->u_pipe_.get(), false);
  return 0;
}

DWORD WINAPI wasapi_audio_renderer_t::renderer_t::u_gt_pump_main(void* self) {
  static_cast<renderer_t*>(self)->pump(static_cast<renderer_t*>(self)->u_pipe_gt_.get(), true);
  return 0;
}

bool wasapi_audio_renderer_t::renderer_t::answer_start_time(HANDLE pipe) {
  for (int i = 0; i < running_looks && running_ != 1; ++i) ::Sleep(running_step_ms);
  const int64_t start = owner_->start_time();
  return write_all(pipe, &start, sizeof start);
}

// A prepared item's graph ran for a while before the renderer paused it, and a plain Run carries that
// stretch over, so its first packets could come too close to the device clock and lose their start. This
// filter's stream starts at the renderer's lead instead, and its first packet follows the previous item's
// last. The graph keeps its own start for the position it reports, a few milliseconds off at most.
void wasapi_audio_renderer_t::renderer_t::run_handed_over(session_t& s) {
  const int64_t now = graph_clock_time(s);
  if (now != 0) run_start_ = now + renderer_run_lead;
  if (s.media_control) s.media_control->Run();
  run_start_ = 0;
}

bool wasapi_audio_renderer_t::renderer_t::answer(HANDLE pipe, bool is_gt, uint32_t request) {
  session_t& s = *owner_->session();
  // The u_gt pipe carries only the run request of a hand-over and the start time that follows it.
  if (is_gt && request != renderer_req_run_graph && request != renderer_req_get_start_time) return true;
  switch (request) {
    case renderer_req_pause_graph: {
      lock_t changing(&s.graph_change_lock);
      if (s.media_control) s.media_control->Pause();
      running_ = 0;
      return true;
    }
    case renderer_req_run_graph: {
      // A renderer out of step may ask before the graph is whole: the run waits for the build.
      lock_t changing(&s.graph_change_lock);
      if (is_gt)
        run_handed_over(s);
      else if (s.media_control)
        s.media_control->Run();
      running_ = 1;
      return true;
    }
    case renderer_req_get_clock_time: {
      const int64_t now = graph_clock_time(s);
      return write_all(pipe, &now, sizeof now);
    }
    case renderer_req_get_start_time:
      return answer_start_time(pipe);
    case renderer_req_has_video: {
      const uint32_t video = has_video(s);
      return write_all(pipe, &video, sizeof video);
    }
    default:
      return true;
  }
}

void wasapi_audio_renderer_t::renderer_t::pump(HANDLE pipe, bool is_gt) {
  ::CoInitialize(nullptr);
  for (;;) {
    uint32_t request = 0;
    if (!read_exact(pipe, &request, sizeof request) || !answer(pipe, is_gt, request)) break;
    ::FlushFileBuffers(pipe);
  }
  ::CoUninitialize();
  broken();
}

}  // namespace g_t
