// One DirectShow graph of the playback process: the item's source, the "pre volume and mute" filter,
// the Enhanced Video Renderer drawing into the main program's video window, the filters the filter
// profile names and the chosen audio output. Built, run and queried on the main thread; only the
// session's event window runs on a thread of its own and touches the event interface and `ended`.
#pragma once
// The standard headers come first: dshow.h retires some C functions that <string> still names.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <dshow.h>
#include <evr.h>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "playback/player/filters/ch_div_filter.h"
#include "playback/player/filters/pre_volume_and_mute.h"
#include "playback/player/wasapi_filter.h"

namespace g_t {

// A filter the filter profile names, and its moniker once a device category lists it.
struct ds_filter_entry_t {
  std::wstring name;
  com_ptr_t<IMoniker> moniker;
};

// One built audio output: the renderer, the name the main program gave it, and for a channel-divider
// output on a device of this process the "ch_div" filter ahead of the renderer.
struct audio_path_t {
  com_ptr_t<IBaseFilter> renderer;
  std::wstring name;
  com_ptr_t<ch_div_t> ch_div;
  bool in_renderer = false;  // the crossover runs in the renderer process instead

  // The renderer under the output's name, or with a "ch_div" filter the renderer under the device name
  // the crossover's profile holds and the filter under the output's name.
  HRESULT add_to_graph(IFilterGraph* graph);
  // `upstream` to the renderer's first input pin, through the "ch_div" filter when there is one; both
  // connections must succeed.
  HRESULT connect(IFilterGraph* graph, IPin* upstream);
  void disconnect(IFilterGraph* graph, IPin* upstream);
  void remove_from_graph(IFilterGraph* graph);
};

class session_t {
 public:
  // Starts the event window's thread and waits until its window exists.
  session_t();
  // Stops the graph, closes the event window on its own thread (and waits for it), then releases the
  // audio path, the WASAPI filter and the graph's interfaces, graph last.
  ~session_t();
  session_t(const session_t&) = delete;
  session_t& operator=(const session_t&) = delete;

  // Builds the graph once: over the file at `path`, or over `bytes` when `path` is null. `start` is in
  // 100 ms units. False (nothing more to do but shut down) when a step that may fail fails.
  bool set_path(const wchar_t* path, std::vector<uint8_t>&& bytes, uint32_t start, HWND video_window);
  // Replaces the graph's default audio renderer by `output` (none: no change).
  bool set_audio_output(const player_audio_output_t* output);
  // Appends a record per stream of the source's stream selector.
  void enum_streams();
  // Enables a stream by its index and marks it selected within its group (command 6).
  void select_stream(uint32_t index);
  bool is_video();

  // Seeks to `position` (100 ms) at the same fraction of the graph's own duration.
  void seek(uint32_t position);
  // The reply of command 2 (without the WASAPI wait) and of command 3.
  uint32_t position_reply();
  uint32_t duration_reply() const;
  // Re-reads the graph's own duration (after command 11).
  void read_ds_duration();
  // Command 4: 0 without a graph or once the graph reported completion, else its state.
  uint32_t state_reply();
  // Gives the output's volume (silence when muted without soft volume) to the graph and the WASAPI
  // filter.
  void apply_volume(const player_audio_output_t& output);

  // Command 31's description of the graph (empty without a graph or a filter enumerator).
  bool describe_graph(player_graph_t* graph);

  // The filter names of command 28, resolved when the graph is built.
  std::vector<ds_filter_entry_t> ds_filters;
  std::vector<player_source_stream_t> streams;

  com_ptr_t<IGraphBuilder> graph;
  com_ptr_t<IBaseFilter> evr;
  com_ptr_t<IMediaControl> media_control;
  com_ptr_t<IMediaSeeking> media_seeking;
  com_ptr_t<IBasicAudio> basic_audio;
  com_ptr_t<IMediaEventEx> media_event;
  com_ptr_t<IMFVideoDisplayControl> video_display;
  com_ptr_t<IBaseFilter> source;
  com_ptr_t<IBaseFilter> mem_source;
  com_ptr_t<IAMStreamSelect> stream_select;
  com_ptr_t<pre_volume_and_mute_t> pre_volume;
  com_ptr_t<IPin> audio_pin;
  std::unique_ptr<audio_path_t> audio_path;
  std::unique_ptr<wasapi_filter_t> wasapi_filter;

  // Held while this thread adds, removes or connects the graph's filters (the build, the audio path, the
  // stream choice), and by the renderer's requests that run or pause the graph from threads of their own:
  // the graph's start walks its filters and must not meet one being added or removed.
  CRITICAL_SECTION graph_change_lock;

  // 100 ns units. shown_duration, the duration the main program sees, is never 0 once built.
  int64_t ds_duration = 0, shown_duration = 0, target = 0, requested = 0;

  std::atomic<bool> ended{false};  // the graph reported completion
  HWND event_window() const { return event_window_; }

 private:
  void add_ds_filters();
  void add_video_renderer(HWND video_window);
  void bind_events();
  // The graph's first audio renderer (a filter with input pins only, one of them connected with a
  // WAVEFORMATEX type) and the output pin feeding it.
  com_ptr_t<IPin> find_audio_renderer(com_ptr_t<IBaseFilter>* renderer);
  // A DirectShow audio renderer by its friendly name, or the WASAPI filter for a "Wasapi: " or
  // "Wasapi-E: " device.
  com_ptr_t<IBaseFilter> renderer_by_name(const std::wstring& device);

  static DWORD WINAPI event_thread_main(void* self);
  static LRESULT CALLBACK event_subclass(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR self);
  void take_events();

  handle_t event_thread_;
  HWND event_window_ = nullptr;
};

// The messages of the event window: the graph's notification, and the request to close it.
constexpr UINT session_graph_event = WM_APP + 100;
constexpr UINT session_close_events = WM_APP + 101;

}  // namespace g_t
