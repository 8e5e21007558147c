// The playback process's side of the WASAPI renderer, played by a test: claiming and opening a renderer,
// the four pipes of a channel as their server, the renderer commands, and two pump threads that answer the
// renderer's requests from the harness's own clock and start time and count them. Also the real renderer
// process started in a sandbox beside a stand-in of the main program. Test thread, except the pumps.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/handles.h"
#include "core/settings/audio_output.h"
#include "dsp/object/wave_format.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/playback/player_harness.h"
#include "tests/support/sandbox.h"

namespace playback_test {

// One end of a pipe with whole transfers that give up after 30 s or when `stop` is set.
class server_pipe_t {
 public:
  bool create(const std::wstring& name);
  // Waits for the renderer to open its end.
  bool connect();
  bool read(void* p, size_t n, HANDLE stop = nullptr);
  bool write(const void* p, size_t n, HANDLE stop = nullptr);
  void close() { pipe_.reset(); }

 private:
  bool transfer(bool write, void* p, size_t n, HANDLE stop);
  g_t::file_handle_t pipe_;
  g_t::handle_t event_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// One channel of a renderer, as a playback process holds it.
class renderer_link_t {
 public:
  // `renderer` is the renderer's window; names are built from `app_name`.
  renderer_link_t(std::wstring app_name, HWND renderer);
  ~renderer_link_t();  // breaks the pipes, as a player that exits does
  renderer_link_t(const renderer_link_t&) = delete;
  renderer_link_t& operator=(const renderer_link_t&) = delete;

  // WM_APP+2 with the key.
  void claim(uint32_t key);
  // WM_APP (the channel id, 0 when refused), then the four pipes, WM_APP+1 and their connection, then
  // the pumps. False when a step failed.
  bool open(int endpoint_index, bool shared);
  int32_t id() const { return id_; }
  // Breaks the pipes at once.
  void close();

  // -- Answers of the pumps ------------------------------------------------------------------------------
  // Request 2 answers clock() (by default the renderer's device time, asked with command 24 as the
  // playback process's reference clock does); request 3 answers start_time. Request 0 clears `running`,
  // request 1 sets it; with start_on_run, request 1 also makes the device time plus run_lead the new start
  // time, as a graph that runs again starts its stream anew.
  std::function<int64_t()> clock;
  std::atomic<int64_t> start_time{0};
  std::atomic<bool> start_on_run{false};
  std::atomic<int64_t> run_lead{0};
  std::atomic<bool> running{true};
  std::atomic<uint32_t> has_video{0};
  // Request 3 is answered this much later, as by a player that a busy machine leaves waiting.
  std::atomic<int> start_answer_delay_ms{0};
  std::atomic<int> pauses{0}, runs_on_u{0}, runs_on_u_gt{0}, clock_asks{0}, start_asks{0}, video_asks{0};

  // -- Commands, each one exchange on d; nullopt when the pipe broke ---------------------------------------
  // Command 5. With `type`, the packet carries the media type of that WAVEFORMATEX.
  std::optional<uint32_t> push(const std::vector<uint8_t>& data, int64_t start, int64_t stop,
                               const WAVEFORMATEX* type = nullptr);
  // Raw request bytes and a u32 reply: for requests that break the rules.
  std::optional<uint32_t> ask_raw(const player_request_t& request);
  std::optional<uint32_t> ask_u32(uint32_t code);
  std::optional<float> ask_f32(uint32_t code);
  std::optional<double> ask_f64(uint32_t code);
  std::optional<int64_t> device_time();
  std::optional<uint32_t> set_f32(uint32_t code, float value);
  std::optional<uint32_t> set_f64(uint32_t code, double value);
  std::optional<uint32_t> set_u32(uint32_t code, uint32_t value);
  // A new run from stream time 0 at `start`, as a player's graph that runs again announces it: command 11,
  // and request 3 answers `start` from then on.
  std::optional<uint32_t> start_run(int64_t start);
  // A request without a reply (commands 25, 26 and 28, and codes that are no command).
  bool send(const player_request_t& request);
  std::optional<uint32_t> set_format(const WAVEFORMATEX* f);
  std::optional<uint32_t> set_audio_output(uint32_t code, const player_audio_output_t& output);  // 16 or 17
  std::optional<std::wstring> ch_div_info();
  std::optional<std::array<double, 8>> levels();
  std::optional<std::vector<uint8_t>> format();

 private:
  bool exchange(const player_request_t& request, void* reply, size_t reply_bytes);
  void pump(server_pipe_t& pipe, bool is_gt);
  int64_t answer_clock();

  std::wstring app_name_;
  HWND renderer_;
  int32_t id_ = 0;
  server_pipe_t d_, u_, d_gt_, u_gt_;
  std::mutex d_lock_;
  g_t::handle_t stop_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread u_pump_, u_gt_pump_;
};

// The real renderer process in a sandbox of its own, with the main program's application window and mutex.
class renderer_process_t {
 public:
  explicit renderer_process_t(const char* label);
  ~renderer_process_t();  // ends a renderer still running
  renderer_process_t(const renderer_process_t&) = delete;
  renderer_process_t& operator=(const renderer_process_t&) = delete;

  g_t::test::sandbox_t box;
  const wchar_t* app_name() const { return box.app_name().c_str(); }

  // Starts the process and waits for its free window; false when it did not show one.
  bool start();
  HWND window() const { return window_; }
  DWORD process_id() const { return process_id_; }
  HANDLE process_handle() const { return process_.get(); }
  // The process's end within `ms`, with its exit code.
  bool ended(DWORD ms, DWORD* code = nullptr) const;
  // The main program goes: its window and its mutex.
  void end_main_program();
  std::string error_log() const;

 private:
  std::unique_ptr<app_window_t> app_window_;
  g_t::handle_t app_mutex_;
  g_t::handle_t process_;
  DWORD process_id_ = 0;
  HWND window_ = nullptr;
};

// A WAVEFORMATEX (integer PCM) or WAVE_FORMAT_EXTENSIBLE with `valid` bits in `container` bits.
g_t::wave_format_t pcm_format(uint32_t channels, uint32_t rate, uint32_t container, uint32_t valid = 0,
                              bool extensible = false);
// The 32-bit float WAVE_FORMAT_EXTENSIBLE an audio engine mixes in.
g_t::wave_format_t float_mix_format(uint32_t channels, uint32_t rate);

// Interleaved 16-bit stereo frames [first, first + count) of a sine of a whole number of hertz at
// `amplitude` (of full scale) at `rate`, the same in both channels: consecutive calls continue one tone.
std::vector<uint8_t> sine16(uint32_t rate, double frequency, double amplitude, uint64_t first, uint32_t count);

// The packet times of `frames` frames at `rate` starting at stream frame `first` (100 ns units).
inline int64_t frame_time(uint64_t frame, uint32_t rate) { return static_cast<int64_t>(frame * 10000000ull / rate); }

}  // namespace playback_test
