// The real playback process driven from a test that plays the main program: it owns the hidden
// application window and the "Global\" mutex of its sandbox's name, serves the player pipe with the
// main program's parameters, starts the process from the sandbox without arguments and speaks the
// player protocol through the codecs below. Test thread.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "core/base/handles.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "tests/support/sandbox.h"

namespace playback_test {

// The DirectShow renderer of the session's default null sink, by its friendly name.
constexpr const wchar_t* test_sink_renderer = L"DirectSound: velkin_stereo";

// A window of the test for the video renderer to draw into, as the main program's player view owns.
class video_window_t {
 public:
  explicit video_window_t(int width = 320, int height = 240);
  ~video_window_t();
  video_window_t(const video_window_t&) = delete;
  video_window_t& operator=(const video_window_t&) = delete;
  HWND handle() const { return window_.get(); }

 private:
  g_t::window_t window_;
};

// One request's bytes, built field by field in the player protocol's forms.
struct player_request_t {
  explicit player_request_t(uint32_t code) { u32(code); }
  player_request_t& u32(uint32_t v);
  player_request_t& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  player_request_t& bytes(const void* p, size_t n);
  // u32 characters without the NUL, the characters, the NUL.
  player_request_t& path(const std::wstring& text);
  // Command 28's form: u32 units with the NUL, the units, the NUL.
  player_request_t& name(const std::wstring& text);
  // u32 byte count, the bytes.
  player_request_t& block(const std::vector<uint8_t>& data);
  std::vector<uint8_t> data;
};

// The main program's hidden application window, under a sandbox's application name.
class app_window_t {
 public:
  explicit app_window_t(const std::wstring& app_name);
  ~app_window_t();
  app_window_t(const app_window_t&) = delete;
  app_window_t& operator=(const app_window_t&) = delete;

 private:
  std::wstring class_name_;
  g_t::window_t window_;
};

class player_run_t {
  std::unique_ptr<g_t::test::sandbox_t> own_box_;  // none for a second process of another run's program

 public:
  explicit player_run_t(const char* label);
  // A second playback process of `first`'s program: its sandbox, and the application window and mutex
  // `first` owns, as the main program starts one for the next item.
  explicit player_run_t(player_run_t& first);
  ~player_run_t();  // closes the pipe and ends a process that is still running
  player_run_t(const player_run_t&) = delete;
  player_run_t& operator=(const player_run_t&) = delete;

  g_t::test::sandbox_t& box;

  // Before start: an environment variable for the process only.
  void set_environment(const std::wstring& name, const std::wstring& value) { environment_[name] = value; }
  // Before start: registers, for this sandbox's process only (an application manifest beside it), the
  // DLL `dll` (copied from the tests' folder when it exists there) under the Enhanced Video Renderer's
  // class.
  void replace_video_renderer(const std::wstring& dll);
  // A file of the given bytes in the sandbox; its path.
  std::wstring file(const std::wstring& name, const std::vector<uint8_t>& bytes) const;

  // Creates the per-user folder, the application window and the mutex as asked (a second process of a
  // program leaves them to the first), the pipe, starts the process and waits for its connection. Without
  // `own_pipe` it only starts the process: another program serves the pipe.
  bool start(bool app_window = true, bool app_mutex = true, bool own_pipe = true);
  void close_app_window() { app_window_.reset(); }
  void release_app_mutex() { app_mutex_.reset(); }
  void close_pipe() { pipe_.reset(); }

  // Transfers: false when the process ended (or 30 s passed) before all bytes went or came.
  bool send(const player_request_t& r) { return write(r.data.data(), r.data.size()); }
  bool write(const void* p, size_t n);
  bool read(void* p, size_t n);
  std::optional<uint32_t> read_u32();

  // The process's end: true when it ended within `ms`, with its exit code.
  bool ended(DWORD ms, DWORD* code = nullptr) const;
  DWORD process_id() const { return process_id_; }
  // The most memory the process has had in use so far (its peak working set), in bytes; 0 when unknown.
  size_t peak_memory() const;
  // What the process appended to "error.log" in its per-user folder ("" when nothing).
  std::string error_log() const;

  // The commands, each sent whole; a reply that does not come whole is nullopt (or false).
  bool set_window(HWND window);
  bool set_position(uint32_t position);
  std::optional<uint32_t> get_position();
  std::optional<uint32_t> get_duration();
  std::optional<uint32_t> get_state();
  std::optional<std::vector<g_t::player_source_stream_t>> get_source_streams();
  bool set_source_stream(uint32_t index);
  std::optional<uint32_t> set_audio_output(const player_audio_output_t& output);
  std::optional<uint32_t> update_audio_output(const player_audio_output_t& output);
  std::optional<uint32_t> set_path(uint32_t timeout_ms, const std::wstring& path, uint32_t start = 0);
  std::optional<uint32_t> set_mem(uint32_t timeout_ms, const std::vector<uint8_t>& bytes, uint32_t start = 0);
  std::optional<uint32_t> init_graph(uint32_t timeout_ms);
  std::optional<uint32_t> play();
  bool pause();
  bool terminate(uint32_t keep_renderer);
  bool set_volume(int32_t volume);
  std::optional<int32_t> get_volume();
  std::optional<uint32_t> get_mute();
  std::optional<uint32_t> is_wasapi_e();
  std::optional<uint32_t> get_audio_dev_type();
  bool set_pre_volume(int32_t gain_x1000);
  std::optional<int32_t> get_pre_volume();
  std::optional<uint32_t> is_video();
  bool set_window_size(int32_t width, int32_t height);
  std::optional<uint32_t> repaint_video();
  std::optional<std::array<double, 8>> get_ch_div_levels();
  // The reply's units as sent, the NUL included.
  std::optional<std::wstring> get_ch_div_info();
  bool set_ds_filter(const std::vector<std::wstring>& names);
  std::optional<uint32_t> reopen(uint32_t timeout_ms, const std::wstring& path);
  std::optional<g_t::player_graph_t> get_ds_graph();
  bool set_timeout(uint32_t timeout_ms);

 private:
  bool transfer(bool write, void* p, size_t n);
  std::optional<uint32_t> ask_u32(const player_request_t& r);

  std::map<std::wstring, std::wstring> environment_;
  std::unique_ptr<app_window_t> app_window_;
  g_t::handle_t app_mutex_;
  g_t::file_handle_t pipe_;
  g_t::handle_t process_;
  g_t::handle_t io_event_;
  DWORD process_id_ = 0;
};

// A filter of a graph description by name; null when there is none.
const g_t::player_graph_filter_t* find_filter(const g_t::player_graph_t& graph, const std::wstring& name);
// The names, for messages.
std::string filter_list(const g_t::player_graph_t& graph);

}  // namespace playback_test
