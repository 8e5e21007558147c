// The WASAPI renderer process's one object: its hidden window and the handshake messages, the channels of
// the playback processes that feed it, the endpoint with its audio client, the render and DSP threads and
// the device clock. The window runs on the main thread; each channel serves its commands on a thread of
// its own; the render and DSP threads and the reaper share everything below under the renderer lock.
#pragma once
#include <windows.h>
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "dsp/object/ch_div_inner.h"
#include "dsp/iir/float80.h"
#include "dsp/object/transform.h"
#include "dsp/object/wave_format.h"
#include "playback/renderer/renderer_protocol.h"

namespace g_t {

// Endpoint number `index` among those the renderer may open, or null beyond the list.
using endpoint_source_t = std::function<com_ptr_t<IMMDevice>(int index)>;
// The active endpoints of both data flows, in the system's order (the playback process counts the same way).
com_ptr_t<IMMDevice> active_endpoint(int index);

class renderer_t {
 public:
  // One packet of sound from a player; reference counted, the last release frees it.
  struct sample_t {
    std::atomic<LONG> refs{1};
    std::vector<uint8_t> data;  // the packet's bytes; the DSP's output once processed
    bool has_type = false;      // the packet carried a (changed) media type
    wire_media_type_t type;
    std::vector<uint8_t> format_block;
    int32_t offset = 0;  // frames already played
    int64_t start = 0, stop = 0;
    std::vector<uint8_t> converted;   // the shared-mode converter's output of `data`
    std::vector<uint8_t> dsp_output;  // filled by the DSP thread, then swapped into `data`
    bool converted_done = false, processed = false, format_checked = false, late = false;
    sample_t *prev = nullptr, *next = nullptr;  // links of the channel queue, then of the spent list

    void add_ref() { ++refs; }
    void release() {
      if (--refs == 0) delete this;
    }
    // The packet's WAVEFORMATEX: its media type is FORMAT_WaveFormatEx with a whole format block.
    const WAVEFORMATEX* wave_format() const;
  };

  // A channel's packets in order; the links live in the packets, so queueing never allocates.
  struct sample_queue_t {
    sample_t *head = nullptr, *tail = nullptr;
    uint32_t count = 0;
    void push_back(sample_t* s);
    void remove(sample_t* s);
    bool empty() const { return head == nullptr; }
  };

  // One playback process's channel: its four pipes and the thread that serves its commands.
  class wasapi_t {
   public:
    // A short transfer on the channel's own thread, or a block it must not take.
    struct failed_t {};

    wasapi_t(renderer_t* owner, int32_t id);
    ~wasapi_t();
    wasapi_t(const wasapi_t&) = delete;
    wasapi_t& operator=(const wasapi_t&) = delete;

    // Opens the four pipes of the channel's id; false when one is missing or a process other than
    // `player_id` serves it.
    bool open_pipes(DWORD player_id);
    // Starts the channel thread (once the channel is in the renderer's list); fatal when it cannot.
    void start();

    void add_ref() { ++refs; }
    void release() {
      if (--refs == 0) delete this;
    }

    // Requests of the render and DSP threads, each under the channel lock; false on a short transfer.
    bool ask_i64(uint32_t request, int64_t* answer);
    bool ask_u32(uint32_t request, uint32_t* answer);
    bool tell(HANDLE pipe, uint32_t request);

    std::atomic<LONG> refs{1};
    renderer_t* owner;
    int32_t id;
    file_handle_t d_pipe, u_pipe, d_pipe_gt, u_pipe_gt;
    handle_t thread;
    unsigned thread_id = 0;
    sample_queue_t queue;
    bool paused_for_preload = false, released = false;
    std::atomic<int32_t> has_video{-1};  // -1 unknown
    std::atomic<int64_t> start_time{0};
    std::atomic<int32_t> running{1};
    CRITICAL_SECTION cs;  // orders the renderer's requests on u and u_gt
    bool in_ended = false;
    // The player said its stream has ended (renderer lock); a flush takes it back. Only a marked channel
    // whose queue has drained gives way to the next one: an empty queue alone may be a seek or a stall.
    bool end_marked = false;
    // The start time of the channel's run once known (renderer lock): its player's answer to request 3 when
    // a packet of the run had come before the question, or the renderer's own at a hand-over. A flush, a
    // stop or a start begins a new run, whose start its player is asked for again.
    bool start_known = false;
    int64_t known_start = 0;
    uint32_t run_changes = 0;  // new runs so far
    uint32_t run_packets = 0;  // packets queued in this run
    // The hand-over's run request is on its way: its start keeps the renderer's start.
    bool handed_over_run = false;
    // A flush, stop or start: what the player answers from now on may be a new run's (renderer lock).
    void new_run();

   private:
    static unsigned __stdcall thread_proc(void* self);
    void serve();
    void serve_command(uint32_t code);
    // Command handlers (renderer_commands.cpp).
    void push_sample();
    void set_format();
    void set_audio_output();
    void update_ch_div_params();
    void get_ch_div_info();
    void get_format();
    void read(void* p, uint32_t n);
    void write(const void* p, uint32_t n);
    template <class T>
    T read_value() {
      T v;
      read(&v, sizeof v);
      return v;
    }
    template <class T>
    void reply(const T& v) {
      write(&v, sizeof v);
    }
    // u32 n then n bytes, n at most `limit` (beyond it the channel ends).
    std::vector<uint8_t> read_block(uint32_t limit);
    bool is_first();
  };

  // `exit` ends the process (a quick exit with code 0); tests give their own.
  explicit renderer_t(std::wstring app_name, endpoint_source_t source = active_endpoint,
                      std::function<void()> exit = nullptr);
  // The process never destroys its renderer; tests do, after their players have gone.
  ~renderer_t();
  renderer_t(const renderer_t&) = delete;
  renderer_t& operator=(const renderer_t&) = delete;

  HWND window_handle() const { return window.get(); }

  // Opens endpoint `index`, reads its device format and starts the render thread and the reaper; false
  // when there is no such endpoint (the renderer then plays nothing).
  bool construct(int index);
  // (Re)initialises the audio client for the packet's format, or with none for requested_format.
  bool init(sample_t* packet);

  // Channels: the first is the one being played.
  uint32_t queued_packets(int32_t channel_id);  // for tests, under the lock
  // The DSP object once command 16 made it (it lives as long as the renderer).
  ch_div_inner_t* dsp_object();
  // The format a player's stream is played in: the DSP's input format, else requested_format.
  wave_format_t stream_format();

  // -- Fields the threads share under `cs` ---------------------------------------------------------------
  std::wstring app_name;
  endpoint_source_t endpoint_source;
  std::function<void()> exit_process;

  com_ptr_t<IMMDevice> end_point;
  com_ptr_t<IAudioClient> audio_client;
  com_ptr_t<IAudioRenderClient> render_client;
  com_ptr_t<IAudioEndpointVolume> endpoint_volume;
  com_ptr_t<ISimpleAudioVolume> audio_volume;
  com_ptr_t<IAudioStreamVolume> stream_volume;
  wave_format_t requested_format, format_in_use, device_format;
  std::unique_ptr<pcm_converter_t> converter;  // shared mode: requested_format to format_in_use

  handle_t render_thread_handle, dsp_thread_handle, dsp_event;
  std::atomic<bool> shared_in_use{false}, initialized{false}, shared_requested{false};
  std::atomic<bool> running{true}, stopped{true};
  window_t window;
  std::vector<wasapi_t*> channels, ended;
  bool connected_once = false;
  // The playing channel's player went away once its whole stream had been written (its process ends
  // with its item): what the endpoint buffer still holds is heard before the stream stops or this
  // process ends, or the item loses its last tens of milliseconds (renderer lock).
  bool tail_owed = false;
  std::unique_ptr<ch_div_inner_t> dsp;
  double pre_gain = 1.0, soft_gain = 1.0;
  double int_errors[16] = {};
  float80_t dsp_errors[16];
  CRITICAL_SECTION cs;
  handle_t mutex;
  std::atomic<uint64_t> frames_written{0};
  std::atomic<int64_t> device_time{0};
  std::atomic<int64_t> clock_time{0};
  // `frames_written` once the last frame of a packet was in the endpoint buffer (renderer lock).
  uint64_t data_end_frames = 0;
  int32_t id_counter = 0;

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  LRESULT on_open(WPARAM index, LPARAM shared);
  // Opens channel `id` for the player `player_id`, which serves its pipes: 1, or 0 when refused.
  LRESULT on_connect(int32_t id, DWORD player_id);
  LRESULT on_claim(uint32_t key);

  // -- Channels and packets (renderer.cpp) -------------------------------------------------------------
 public:
  // Moves a channel whose thread ended to `ended` (once) and drops the thread's reference.
  void channel_ended(wasapi_t* channel);
  // A request of the render or DSP thread failed: with the renderer's only channel the process ends.
  void request_failed();
  // Takes a packet out of the queue it is in for the reaper to free (no freeing on the audio threads).
  void retire(sample_queue_t& queue, sample_t* s);
  void drop_all(sample_queue_t& queue);
  // Waits, for at most the endpoint buffer's length and the stream's latency, until the packets' frames
  // already written are heard.
  void play_out();
  // Whether the channel behind the first is a prepared next item that the renderer holds paused (under `cs`).
  bool next_is_held();
  // Waits, for at most two seconds, until `channel` is no longer the playing one (the render thread handed
  // over after its queue drained) or the stream stops.
  void wait_for_hand_over(wasapi_t* channel);
  // Waits, for at most `limit_ms`, until `channel`'s queue has been written while it is the playing one
  // and the stream runs; whether its queue is then empty.
  bool wait_for_queue(wasapi_t* channel, DWORD limit_ms);
  void start_dsp_thread();

 private:
  void reaper();
  void free_spent();
  sample_t* spent = nullptr;
  std::atomic<bool> reaper_running{false};
  handle_t reaper_done;

  // -- Device (renderer_device.cpp) --------------------------------------------------------------------
  bool try_exclusive();
  bool open_shared();
  void release_clients();
  bool reactivate_client();

  // -- Render thread (render_thread.cpp, render_write.cpp) ---------------------------------------------
  static unsigned __stdcall render_thread_proc(void* self);
  void render_thread();
  wasapi_t* choose_channel(wasapi_t** handed_over);
  // Whether the last player left the endpoint buffer to be played out before the stream stops.
  bool owes_tail();
  // Tells a channel taken over from a held player to run, on a pooled thread: the render thread goes on
  // writing meanwhile.
  void run_handed_over(wasapi_t* channel);
  // The playing channel's start time, valid for every packet queued by the time of the answer: the one
  // the renderer gave it at a hand-over, else its player's answer to request 3.
  bool ask_start_time(wasapi_t* channel, int64_t* start_time);
  void drop_late_packets(wasapi_t* channel, int64_t start_time);
  void wait_pass();
  bool synchronise(wasapi_t* channel, int64_t target);
  bool write_silence(uint32_t frames);
  void advance_clock(uint64_t frames);
  void write_pass(wasapi_t* channel, int64_t start_time);
  // Fills the free part of the endpoint buffer; returns how long to sleep.
  DWORD write_packets(wasapi_t* channel, int64_t start_time);

  // -- DSP thread (dsp_thread.cpp) ---------------------------------------------------------------------
  static unsigned __stdcall dsp_thread_proc(void* self);
  void dsp_thread();
  bool dsp_direct();
  sample_t* next_dsp_packet(wasapi_t** owner);
  std::atomic<bool> dsp_running{true};
};

// The denormal modes the renderer's threads compute under: the runtime's denormal control set to flush,
// and the SSE control register's denormals-are-zero and flush-to-zero bits. Per thread.
void flush_denormals();

}  // namespace g_t
