// One playback process and the main program's end of its player pipe: the start, one method per
// command in its direct (calling thread), waited (through a_wait) or sent (write only) form, the
// values kept from the last answers, the poll, and the end of the process.
// Called from the UI thread (its fibers), the pool threads of waited exchanges and of the player view's
// poll, and the player view's worker threads; `cs` makes each exchange whole on the pipe. `terminate` and the last `release` may
// come from any thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/async/async_errors.h"
#include "core/base/handles.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "core/settings/ds_filter.h"
#include "player/view/player_view.h"

namespace g_t {

class player_view_t::process_t {
 public:
  struct options_t {
    std::wstring pipe_name;          // "\\.\pipe\" + application name + "_player"
    std::wstring program_dir;        // where "velkin_player_player.exe" is, with a trailing backslash
    std::function<int()> timeout_s;  // the setting player_timeout in seconds, read at each use
  };
  // The names derived from this program's application name and folder, and its settings.
  static options_t default_options();
  // The options of every later process_t() (tests point them at a sandbox).
  static void set_options(options_t options);

  // A start the system refused: the pipe could not be made (its name held by another program) or the
  // playback program could not be started (gone, blocked, or the start failed). An ordinary failure.
  struct start_failed_t : failed_t {
    start_failed_t(std::wstring program, DWORD error) : program(std::move(program)), error(error) {}
    std::wstring program;  // the file name of the program that could not start
    DWORD error;           // the system's reason
  };

  // Creates the pipe, starts the playback program and waits until that very process has connected,
  // then sends command 32. Starts are serialised process-wide. A child that ends or does not connect
  // within the command time-out is ended and the start throws failed_t; a pipe or process that
  // cannot be created throws start_failed_t. On a fiber the start runs on a pool thread through a_wait
  // (which throws cancel_t for an operation cancelled meanwhile).
  process_t();
  explicit process_t(options_t options);
  process_t(const process_t&) = delete;
  process_t& operator=(const process_t&) = delete;

  void add_ref() { ++ref_count; }
  // The last reference ends the process (terminate), sweeps the notification area and frees the object.
  void release();

  // Commands. "Busy" ones raise busy_count while they run; waited ones throw failed_t on a short reply
  // (or one that must be 1 and is not); direct ones return false, an empty result or the kept value.
  void set_window(HWND w);
  void set_window_async(HWND w);
  void set_position_async(unsigned p);
  unsigned get_position();  // while busy: the kept position, without a request
  unsigned get_position_async();
  unsigned get_duration();
  unsigned get_duration_async();
  long get_state();
  long get_state_async();
  // Frees what *out holds, then fills it with records allocated by new (free them with
  // free_source_streams). A short count leaves it empty; a short record empties it and fails.
  void get_source_streams_async(std::vector<player_source_stream_t*>* out);
  static void free_source_streams(std::vector<player_source_stream_t*>* streams);
  void set_source_stream_async(int i);
  bool set_audio_output(const player_audio_output_t* o);
  bool update_audio_output(const player_audio_output_t* o);
  bool update_audio_output_async(const player_audio_output_t* o);
  bool set_path(const wchar_t* path);  // true only for the reply 1
  void set_path_async(const wchar_t* path, unsigned start);
  bool set_mem(const void* data, int size);  // true only for the reply 1
  void set_mem_async(const void* data, int size, unsigned start);
  bool init_graph();
  void init_graph_async();
  bool play();  // after a true reply, runs update_async
  void play_async();
  void pause_async();
  // Asks the process to end (command 14 with keep_renderer) and kills it when it has not ended within
  // a second; when another exchange holds the pipe for a second, kills it without asking. Returns
  // within about a second plus the kill, which gives up after child_end_patience_ms. Every later
  // request fails at once.
  void terminate();
  void set_volume_async(int v);
  int get_volume();
  int get_volume_async();
  void set_mute_async(bool m);
  bool get_mute();
  bool get_mute_async();
  bool is_wasapi_e_();
  bool is_wasapi_e_async();
  int get_audio_dev_type();
  int get_audio_dev_type_async();
  void set_pre_volume_async(int g);
  int get_pre_volume();
  int get_pre_volume_async();
  bool is_video();
  bool is_video_async();
  void set_window_size(int w, int h);
  bool repaint_video();
  void get_ch_div_levels(double* l);
  void get_ch_div_levels_async(double* l);
  std::wstring get_ch_div_info();
  std::wstring get_ch_div_info_async();
  void set_ds_filter(const ds_filter_t* f);
  void set_ds_filter_async(const ds_filter_t* f);
  void set_is_soft_volume_async(bool s);
  void get_ds_graph(std::vector<ds_graph_item_t>* out);

  // The poll: waited steps that fail with failed_t, and the direct form the player view's timer runs on
  // a pool thread, whose short replies keep the values. Both skip what would queue behind a busy request.
  void update_async();
  void update();

  // Exactly n bytes on the pipe, or false; the caller holds cs.
  bool read(void* p, int n);
  bool write(const void* p, int n);

  DWORD process_id() const { return process_id_; }

  file_handle_t pipe;
  handle_t process;
  // The values of the last answers, read by other threads without the lock.
  std::atomic<uint32_t> position{0xFFFFFFFFu};  // 100 ms units
  std::atomic<uint32_t> duration{0};
  std::atomic<int32_t> state{0};  // 0 stopped, 1 paused, 2 running
  std::atomic<int32_t> audio_dev_type{0};  // 0 no WASAPI renderer, 1 shared, 2 exclusive
  std::atomic<bool> is_wasapi_e{false};
  std::atomic<bool> mute{false};
  std::atomic<int32_t> volume{0};  // hundredths of a decibel
  std::atomic<int32_t> pre_volume{1000};  // gain x 1000
  std::atomic<double> ch_div_levels[8] = {};
  static_assert(std::atomic<double>::is_always_lock_free, "levels are read without a lock on every build");
  std::wstring ch_div_info;  // written under cs; get_ch_div_info returns a copy
  CRITICAL_SECTION cs;
  std::atomic<int32_t> ref_count{1};
  std::atomic<int32_t> busy_count{0};
  std::atomic<uint8_t> is_preloaded{0};  // the player view's mark; not read here
  std::atomic<uint32_t> keep_renderer{0};  // sent with command 14

 private:
  ~process_t();
  class ref_t;
  class busy_t;

  void start();
  void end_child();
  uint32_t timeout_ms() const;
  bool transfer(bool writing, void* p, int n, DWORD timeout_ms, bool past_step);
  bool write_u32(uint32_t v) { return write(&v, sizeof v); }
  bool read_u32(uint32_t* v) { return read(v, sizeof *v); }
  // The code and each field as writes of their own; false when the code did not go whole.
  bool send(uint32_t code, std::initializer_list<uint32_t> fields = {});
  // Runs `exchange` with cs held, through a_wait.
  void waited(const std::function<void()>& exchange);
  [[noreturn]] static void failed();  // a waited exchange's failure: failed_t
  void out_of_step() { out_of_step_ = true; }  // a count beyond any reply: no more requests
  // The bodies shared by the forms of one command; under cs.
  bool ask_u32(uint32_t code, uint32_t* reply, std::initializer_list<uint32_t> fields = {});
  // A query whose reply goes to `keep`: directly (a short reply keeps what was kept) or waited (a short
  // reply fails).
  template <class Keep>
  void query(uint32_t code, Keep keep);
  template <class Keep>
  void query_waited(uint32_t code, Keep keep);
  bool send_audio_output(uint32_t code, const player_audio_output_t* o, uint32_t* reply);
  bool send_path(const wchar_t* path, unsigned start, uint32_t* reply);
  bool send_mem(const void* data, int size, unsigned start, uint32_t* reply);
  void send_ds_filter(const ds_filter_t* f);
  bool read_info(std::wstring* text);
  bool read_graph(std::vector<ds_graph_item_t>* out);

  options_t options_;
  DWORD process_id_ = 0;
  handle_t io_event_;           // manual reset; one transfer at a time, under cs
  CRITICAL_SECTION handles_lock_;  // a kill without cs and the closing of the handles meet here
  std::atomic<bool> ended_{false};        // terminated: nothing more goes on the pipe
  std::atomic<bool> out_of_step_{false};  // a reply came short or out of step: no more requests
};

}  // namespace g_t
