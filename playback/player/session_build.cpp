// Building a session's graph: source, "pre volume and mute", the Enhanced Video Renderer, the named
// filters, rendering, durations and the start position. Main thread.
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "playback/player/evr_ids.h"
#include "playback/player/filters/mem_source_filter.h"
#include "playback/player/filters/mf_player.h"
#include "playback/player/position_math.h"
#include "playback/player/session.h"

namespace g_t {

namespace {

// The video window's client rectangle (empty when there is no window).
RECT client_rect(HWND window) {
  RECT rect = {};
  if (window) ::GetClientRect(window, &rect);
  return rect;
}

}  // namespace

bool session_t::set_path(const wchar_t* path, std::vector<uint8_t>&& bytes, uint32_t start, HWND video_window) {
  TRACE_ENTER();
  lock_t changing(&graph_change_lock);
  if (graph) return false;
  // The handle comes over the pipe: one that names no window (closed meanwhile, or never one) is
  // taken as none.
  if (video_window && !::IsWindow(video_window)) video_window = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                graph.put_void())))
    return false;
  IGraphBuilder* graph_builder = graph.get();

  if (path) {
    if (FAILED(graph_builder->AddSourceFilter(path, L"", source.put()))) return false;
  } else {
    com_ptr_t<kestrovan::MemSourceFilter> memory = kestrovan::MemSourceFilter::create(std::move(bytes));
    mem_source = memory.get();
    source = memory.get();
    if (FAILED(graph_builder->AddFilter(source.get(), L"mem source filter"))) return false;
  }
  source->QueryInterface(IID_IAMStreamSelect, stream_select.put_void());  // absent on many sources

  com_ptr_t<pre_volume_and_mute_t> pre_volume_filter = pre_volume_and_mute_t::create();
  IBaseFilter* pre_volume_and_mute = pre_volume_filter.get();
  TRACE(SUCCEEDED ( graph_builder->AddFilter( pre_volume_and_mute, L"pre volume and mute" ) ));
  pre_volume = pre_volume_filter;

  IMediaControl* media_control = nullptr;
  TRACE(SUCCEEDED ( graph_builder->QueryInterface ( IID_IMediaControl, (void **) &media_control ) ));
  this->media_control.attach(media_control);
  IMediaSeeking* media_seeking = nullptr;
  TRACE(SUCCEEDED ( graph_builder->QueryInterface ( IID_IMediaSeeking, (void **) &media_seeking ) ));
  this->media_seeking.attach(media_seeking);
  IBasicAudio* basic_audio = nullptr;
  TRACE(SUCCEEDED ( graph_builder->QueryInterface ( IID_IBasicAudio, (void **) &basic_audio ) ));
  this->basic_audio.attach(basic_audio);
  media_seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  bind_events();

  add_video_renderer(video_window);
  add_ds_filters();

  com_ptr_t<IEnumPins> pins;
  if (FAILED(source->EnumPins(pins.put()))) return false;
  for (;;) {
    com_ptr_t<IPin> pin;
    if (pins->Next(1, pin.put(), nullptr) != S_OK) break;
    PIN_DIRECTION direction;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
        FAILED(graph_builder->Render(pin.get())))
      return false;
  }

  if (FAILED(media_seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME))) return false;
  LONGLONG duration = 0;
  media_seeking->GetDuration(&duration);
  ds_duration = shown_duration = duration;
  uint64_t probed = 0;
  if (path && !is_video() && mf::probe_duration(path, &probed)) {
    // The smaller of the two, so that the main program never seeks past what the graph can play.
    if (static_cast<int64_t>(probed) <= ds_duration) shown_duration = static_cast<int64_t>(probed);
  }
  if (shown_duration == 0) shown_duration = 1;  // seeking divides by it

  if (video_display) {
    RECT rect = client_rect(video_window);
    MFVideoNormalizedRect full = {0, 0, 1, 1};
    video_display->SetVideoPosition(&full, &rect);
  }

  const seek_t seek_to = seek_position(start, ds_duration, shown_duration);
  requested = seek_to.requested;
  target = seek_to.target;
  if (start != 0) {
    LONGLONG at = target;
    media_seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                AM_SEEKING_NoPositioning);
  }
  return true;
}

// The graph tells the event window of every event, so that completion sets `ended`.
void session_t::bind_events() {
  if (FAILED(graph->QueryInterface(IID_IMediaEventEx, media_event.put_void()))) return;
  media_event->SetNotifyWindow(reinterpret_cast<OAHWND>(event_window_), session_graph_event, 0);
}

void session_t::add_video_renderer(HWND video_window) {
  TRACE_ENTER();
  IGraphBuilder* graph_builder = graph.get();
  IBaseFilter* evr = nullptr;
  TRACE(SUCCEEDED ( ::CoCreateInstance ( CLSID_EnhancedVideoRenderer, NULL, CLSCTX_INPROC_SERVER, IID_IBaseFilter, (void **)&evr ) ));
  this->evr.attach(evr);
  IMFGetService* service = nullptr;
  TRACE(SUCCEEDED ( evr->QueryInterface( IID_IMFGetService, (void **)&service ) ));
  com_ptr_t<IMFGetService> service_holder;
  service_holder.attach(service);
  IMFVideoDisplayControl* vdc = nullptr;
  TRACE(SUCCEEDED ( service->GetService( MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, (void **)&vdc ) ));
  video_display.attach(vdc);
  vdc->SetVideoWindow(video_window);
  // Without a window the renderer has nowhere to place the picture and refuses a position: the graph
  // then plays the sound alone.
  if (video_window) {
    RECT rect = client_rect(video_window);
    MFVideoNormalizedRect mvnr = {0, 0, 1, 1};
    TRACE(SUCCEEDED ( vdc->SetVideoPosition( &mvnr, &rect ) ));
  }
  TRACE(SUCCEEDED ( graph_builder->AddFilter( evr, L"Enhanced Video Renderer" ) ));
}

bool session_t::is_video() {
  SIZE native = {}, aspect = {};
  return video_display && SUCCEEDED(video_display->GetNativeVideoSize(&native, &aspect)) && native.cx != 0 &&
         native.cy != 0;
}

}  // namespace g_t
