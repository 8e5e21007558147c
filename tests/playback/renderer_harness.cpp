// The playback process's side of a renderer channel and the real renderer process, for tests; the test
// thread drives them, the pump threads answer the renderer's requests.
#include "tests/playback/renderer_harness.h"

#include <cmath>
#include <cstring>

#include "core/base/app_name.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"

namespace playback_test {

namespace {

// Bounds each single wait in connect() and transfer(), not a whole transfer: data that arrives in
// several parts gets a fresh 30 s for each part.
constexpr DWORD io_timeout_ms = 30000;
constexpr DWORD window_wait_ms = 30000;
constexpr uint32_t pipe_buffer_bytes = 4 * 1024;
// How long request 3 waits for a paused player to run again (100 looks 1 ms apart).
constexpr int run_wait_looks = 100;

}  // namespace

// The overlapped flag is what lets connect() and transfer() wait on an event with a time limit;
// transfer() can also be woken by a stop event.
bool server_pipe_t::create(const std::wstring& name) {
  // As the playback process makes them: duplex, byte mode, 255 instances, 4 KiB each way, 1000 ms.
  return pipe_.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 255,
                                        pipe_buffer_bytes, pipe_buffer_bytes, 1000, nullptr));
}

bool server_pipe_t::connect() {
  OVERLAPPED ov = {};
  ov.hEvent = event_.get();
  ::ResetEvent(ov.hEvent);
  if (::ConnectNamedPipe(pipe_.get(), &ov)) return true;
  const DWORD err = ::GetLastError();
  // The renderer may open its end between create() and this call. Windows then reports a failure
  // with this code although the pipe is connected.
  if (err == ERROR_PIPE_CONNECTED) return true;
  if (err != ERROR_IO_PENDING) return false;
  if (::WaitForSingleObject(ov.hEvent, io_timeout_ms) == WAIT_OBJECT_0) return true;
  ::CancelIoEx(pipe_.get(), &ov);
  // The OVERLAPPED is on this stack frame, so the cancelled operation must have finished before
  // the function returns; TRUE makes the call wait for that.
  DWORD n = 0;
  ::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE);
  return false;
}

// Repeats overlapped reads or writes until exactly n bytes have moved, because a byte-mode pipe
// may deliver fewer than asked for. Zero bytes succeed without touching the pipe. After a failure,
// part of the data may already have been moved.
bool server_pipe_t::transfer(bool write, void* p, size_t n, HANDLE stop) {
  auto* b = static_cast<char*>(p);
  while (n) {
    if (!pipe_) return false;
    OVERLAPPED ov = {};
    ov.hEvent = event_.get();
    ::ResetEvent(ov.hEvent);
    // A size_t may exceed what a DWORD holds, so one operation is capped at 256 MiB and the loop
    // does the rest.
    const DWORD part = n > 0x10000000 ? 0x10000000 : static_cast<DWORD>(n);
    DWORD done = 0;
    // An operation that completes at once also signals the event, so both outcomes go through the
    // same wait and take their byte count from GetOverlappedResult.
    const BOOL ok = write ? ::WriteFile(pipe_.get(), b, part, nullptr, &ov) : ::ReadFile(pipe_.get(), b, part, nullptr, &ov);
    if (!ok && ::GetLastError() != ERROR_IO_PENDING) return false;
    // The I/O event comes first because the wait reports the lowest signalled index: a finished
    // transfer wins over a stop set at the same time. With a null stop only the first entry is
    // used.
    HANDLE waits[2] = {ov.hEvent, stop};
    if (::WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, io_timeout_ms) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe_.get(), &ov);
      ::GetOverlappedResult(pipe_.get(), &ov, &done, TRUE);
      return false;
    }
    // An operation that moves no bytes counts as a failure; otherwise the loop could repeat
    // without progress.
    if (!::GetOverlappedResult(pipe_.get(), &ov, &done, FALSE) || done == 0) return false;
    b += done;
    n -= done;
  }
  return true;
}

bool server_pipe_t::read(void* p, size_t n, HANDLE stop) { return transfer(false, p, n, stop); }
// The const_cast is sound because transfer() only reads from the buffer when writing to the pipe.
bool server_pipe_t::write(const void* p, size_t n, HANDLE stop) { return transfer(true, const_cast<void*>(p), n, stop); }

renderer_link_t::renderer_link_t(std::wstring app_name, HWND renderer)
    : app_name_(std::move(app_name)), renderer_(renderer) {}

renderer_link_t::~renderer_link_t() { close(); }

// The stop event is manual-reset, so one signal ends both pumps and stays set. They are joined
// before their pipes are closed, since they still use them. A pump asking for the device time does
// so without the stop event, so the join may wait for that exchange. A second call, as from the
// destructor, finds no thread to join.
void renderer_link_t::close() {
  ::SetEvent(stop_.get());
  if (u_pump_.joinable()) u_pump_.join();
  if (u_gt_pump_.joinable()) u_gt_pump_.join();
  std::lock_guard<std::mutex> held(d_lock_);
  d_.close();
  u_.close();
  d_gt_.close();
  u_gt_.close();
}

void renderer_link_t::claim(uint32_t key) { ::SendMessageW(renderer_, g_t::renderer_msg_claim, key, 0); }

// The order matters: the renderer's reply supplies the id that goes into the pipe names, and all
// four pipes must exist before the connect message tells it to open them. The pumps start last, on
// connected pipes.
bool renderer_link_t::open(int endpoint_index, bool shared) {
  id_ = static_cast<int32_t>(::SendMessageW(renderer_, g_t::renderer_msg_open, endpoint_index, shared ? 1 : 0));
  if (id_ == 0) return false;
  const wchar_t* app = app_name_.c_str();
  if (!d_.create(g_t::renderer_pipe_name(app, g_t::renderer_pipe_d, id_)) ||
      !u_.create(g_t::renderer_pipe_name(app, g_t::renderer_pipe_u, id_)) ||
      !d_gt_.create(g_t::renderer_pipe_name(app, g_t::renderer_pipe_d_gt, id_)) ||
      !u_gt_.create(g_t::renderer_pipe_name(app, g_t::renderer_pipe_u_gt, id_)))
    return false;
  ::SendMessageW(renderer_, g_t::renderer_msg_connect, static_cast<WPARAM>(id_),
                 static_cast<LPARAM>(::GetCurrentProcessId()));
  if (!d_.connect() || !u_.connect() || !d_gt_.connect() || !u_gt_.connect()) return false;
  u_pump_ = std::thread([this] { pump(u_, false); });
  u_gt_pump_ = std::thread([this] { pump(u_gt_, true); });
  return true;
}

// Without a clock function the pump sends a command on d_ itself, so it waits for d_lock_ while
// another command is under way. A broken pipe gives 0.
int64_t renderer_link_t::answer_clock() {
  if (clock) return clock();
  return device_time().value_or(0);
}

// Serves one pipe until a read or an answer fails, which includes the stop event and 30 s without
// a request. Pause, clock and video requests are acted on only on u_; on u_gt_ they are read and
// get no answer.
void renderer_link_t::pump(server_pipe_t& pipe, bool is_gt) {
  for (;;) {
    uint32_t request = 0;
    if (!pipe.read(&request, sizeof request, stop_.get())) return;
    bool ok = true;
    switch (request) {
      case g_t::renderer_req_pause_graph:
        if (!is_gt) {
          running = false;
          ++pauses;
        }
        break;
      case g_t::renderer_req_run_graph:
        // Set before `running`, because a start time request waiting for `running` reads
        // start_time right afterwards. A device time of 5000000 and a run_lead of 1000000 give
        // 6000000.
        if (start_on_run) start_time = device_time().value_or(0) + run_lead;
        running = true;
        ++(is_gt ? runs_on_u_gt : runs_on_u);
        break;
      case g_t::renderer_req_get_clock_time:
        if (!is_gt) {
          ++clock_asks;
          const int64_t now = answer_clock();
          ok = pipe.write(&now, sizeof now, stop_.get());
        }
        break;
      case g_t::renderer_req_get_start_time: {
        ++start_asks;
        if (start_answer_delay_ms > 0) ::Sleep(static_cast<DWORD>(start_answer_delay_ms.load()));
        // After the last look the current start time is sent even if the player is still paused,
        // so the renderer gets an answer either way.
        for (int look = 0; look < run_wait_looks && !running; ++look) ::Sleep(1);
        const int64_t t = start_time;
        ok = pipe.write(&t, sizeof t, stop_.get());
        break;
      }
      case g_t::renderer_req_has_video:
        if (!is_gt) {
          ++video_asks;
          const uint32_t v = has_video;
          ok = pipe.write(&v, sizeof v, stop_.get());
        }
        break;
      default:
        break;
    }
    if (!ok) return;
  }
}

// The lock covers the request and its reply as one unit, because the test thread and the pumps
// share d_ and could otherwise read each other's replies.
bool renderer_link_t::exchange(const player_request_t& request, void* reply, size_t reply_bytes) {
  std::lock_guard<std::mutex> held(d_lock_);
  if (!d_.write(request.data.data(), request.data.size())) return false;
  return reply_bytes == 0 || d_.read(reply, reply_bytes);
}

std::optional<uint32_t> renderer_link_t::push(const std::vector<uint8_t>& data, int64_t start, int64_t stop,
                                              const WAVEFORMATEX* type) {
  player_request_t r(g_t::renderer_cmd_push_sample);
  r.block(data);
  if (type) {
    g_t::wire_media_type_t t;
    t.majortype = g_t::wire_mediatype_audio;
    t.subtype = g_t::wire_subtype_pcm;
    t.fixed_size_samples = 1;
    t.sample_size = type->nBlockAlign;
    t.formattype = g_t::wire_format_wave_format_ex;
    // A WAVEFORMATEX is 18 bytes, followed by cbSize more: 18 for plain PCM, 18 + 22 = 40 for the
    // extensible form. `type` must point to that many readable bytes.
    t.format_bytes = 18u + type->cbSize;
    uint8_t raw[g_t::wire_media_type_bytes];
    g_t::write_wire_media_type(t, raw);
    r.u32(g_t::wire_media_type_bytes).bytes(raw, sizeof raw);
    r.u32(t.format_bytes).bytes(type, t.format_bytes);
  } else {
    // A length of 0 says that no media type follows; the two times come next.
    r.u32(0);
  }
  r.bytes(&start, sizeof start).bytes(&stop, sizeof stop);
  return ask_raw(r);
}

// Keeps a missing reply (nullopt) apart from a reply of 0.
std::optional<uint32_t> renderer_link_t::ask_raw(const player_request_t& request) {
  uint32_t v = 0;
  if (!exchange(request, &v, sizeof v)) return std::nullopt;
  return v;
}

std::optional<uint32_t> renderer_link_t::ask_u32(uint32_t code) { return ask_raw(player_request_t(code)); }

std::optional<float> renderer_link_t::ask_f32(uint32_t code) {
  float v = 0;
  if (!exchange(player_request_t(code), &v, sizeof v)) return std::nullopt;
  return v;
}

std::optional<double> renderer_link_t::ask_f64(uint32_t code) {
  double v = 0;
  if (!exchange(player_request_t(code), &v, sizeof v)) return std::nullopt;
  return v;
}

std::optional<int64_t> renderer_link_t::device_time() {
  int64_t v = 0;
  if (!exchange(player_request_t(g_t::renderer_cmd_get_device_time), &v, sizeof v)) return std::nullopt;
  return v;
}

std::optional<uint32_t> renderer_link_t::set_f32(uint32_t code, float value) {
  return ask_raw(player_request_t(code).bytes(&value, sizeof value));
}

std::optional<uint32_t> renderer_link_t::set_f64(uint32_t code, double value) {
  return ask_raw(player_request_t(code).bytes(&value, sizeof value));
}

std::optional<uint32_t> renderer_link_t::start_run(int64_t start) {
  // Stored before the command goes out, so a start time request arriving while the command is
  // handled already gets the new value.
  start_time = start;
  return ask_u32(g_t::renderer_cmd_start);
}

std::optional<uint32_t> renderer_link_t::set_u32(uint32_t code, uint32_t value) {
  return ask_raw(player_request_t(code).u32(value));
}

bool renderer_link_t::send(const player_request_t& request) { return exchange(request, nullptr, 0); }

std::optional<uint32_t> renderer_link_t::set_format(const WAVEFORMATEX* f) {
  const uint32_t n = 18u + f->cbSize;
  return ask_raw(player_request_t(g_t::renderer_cmd_set_format).u32(n).bytes(f, n));
}

std::optional<uint32_t> renderer_link_t::set_audio_output(uint32_t code, const player_audio_output_t& output) {
  g_t::byte_vector_t record;
  output.serialize(record);
  return ask_raw(player_request_t(code).block(record));
}

// The reply's length is known only after its count is read, so this takes the lock itself; calling
// exchange() under it would lock the same mutex twice.
std::optional<std::wstring> renderer_link_t::ch_div_info() {
  std::lock_guard<std::mutex> held(d_lock_);
  const player_request_t r(g_t::renderer_cmd_get_ch_div_info);
  uint32_t n = 0;
  // The count is in wchar_t, not bytes, and is limited before it sizes the buffer.
  if (!d_.write(r.data.data(), r.data.size()) || !d_.read(&n, sizeof n) || n == 0 || n > 65536) return std::nullopt;
  std::wstring text(n, L'\0');
  if (!d_.read(text.data(), size_t(n) * sizeof(wchar_t))) return std::nullopt;
  return text;
}

std::optional<std::array<double, 8>> renderer_link_t::levels() {
  std::array<double, 8> v;
  if (!exchange(player_request_t(g_t::renderer_cmd_get_ch_div_levels), v.data(), sizeof v)) return std::nullopt;
  return v;
}

std::optional<std::vector<uint8_t>> renderer_link_t::format() {
  std::lock_guard<std::mutex> held(d_lock_);
  const player_request_t r(g_t::renderer_cmd_get_format);
  uint32_t n = 0;
  // The largest format, 18 + 65535 = 65553 bytes, passes this limit. A count of 0 is valid and
  // gives an empty vector, not nullopt.
  if (!d_.write(r.data.data(), r.data.size()) || !d_.read(&n, sizeof n) || n > 0x10000 + 18) return std::nullopt;
  std::vector<uint8_t> bytes(n);
  if (n && !d_.read(bytes.data(), n)) return std::nullopt;
  return bytes;
}

renderer_process_t::renderer_process_t(const char* label) : box(label) {}

// Waits up to 5 s for the process to be gone before the members are destroyed, `box` last of all
// as it is declared first.
renderer_process_t::~renderer_process_t() {
  if (process_ && ::WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) ::TerminateProcess(process_.get(), 99);
  if (process_) ::WaitForSingleObject(process_.get(), 5000);
}

// The main program's window and mutex are made before the renderer is launched, so they exist from
// its first moment.
bool renderer_process_t::start() {
  box.make_user_dir();
  app_window_ = std::make_unique<app_window_t>(box.app_name());
  app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
  const std::wstring exe = box.install(g_t::renderer_exe_name);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write to the command line, so it needs a mutable buffer; the quotes keep a
  // path with spaces together.
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, box.dir().c_str(), &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  process_id_ = pi.dwProcessId;
  window_ = g_t::test::wait_for_window(g_t::renderer_class_name(app_name()).c_str(),
                                       g_t::renderer_free_title(app_name()).c_str(), window_wait_ms, process_id_);
  return window_ != nullptr;
}

// With 0 ms this only polls. `code` is left untouched unless the process has ended.
bool renderer_process_t::ended(DWORD ms, DWORD* code) const {
  if (!process_ || ::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process_.get(), code);
  return true;
}

void renderer_process_t::end_main_program() {
  app_window_.reset();
  app_mutex_.reset();
}

std::string renderer_process_t::error_log() const {
  return g_t::test::read_file_bytes(box.user_dir() + L"error.log");
}

g_t::wave_format_t pcm_format(uint32_t channels, uint32_t rate, uint32_t container, uint32_t valid, bool extensible) {
  g_t::wave_format_t f(extensible ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX), 0);
  auto* w = reinterpret_cast<WAVEFORMATEX*>(f.data());
  w->wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
  w->nChannels = static_cast<WORD>(channels);
  w->nSamplesPerSec = rate;
  w->wBitsPerSample = static_cast<WORD>(container);
  // Two channels in 16-bit containers at 48000 Hz give 4 bytes a frame and 192000 bytes a second.
  w->nBlockAlign = static_cast<WORD>(channels * container / 8);
  w->nAvgBytesPerSec = w->nBlockAlign * rate;
  w->cbSize = extensible ? 22 : 0;
  if (extensible) {
    auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(f.data());
    // A `valid` of 0 means that all container bits are used.
    x->Samples.wValidBitsPerSample = static_cast<WORD>(valid ? valid : container);
    x->dwChannelMask = channels == 2 ? 3 : 0;
    x->SubFormat = g_t::wire_subtype_pcm;
  }
  return f;
}

// Only the subformat differs from 32-bit extensible PCM; the frame size and byte rate stay right.
g_t::wave_format_t float_mix_format(uint32_t channels, uint32_t rate) {
  g_t::wave_format_t f = pcm_format(channels, rate, 32, 32, true);
  reinterpret_cast<WAVEFORMATEXTENSIBLE*>(f.data())->SubFormat = {
      0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  return f;
}

std::vector<uint8_t> sine16(uint32_t rate, double frequency, double amplitude, uint64_t first, uint32_t count) {
  std::vector<uint8_t> out(size_t(count) * 4);
  for (uint32_t k = 0; k < count; ++k) {
    // Taking the frame number modulo the rate keeps the phase small and precise in long streams.
    // It is seamless only for whole hertz, which complete their cycles each second. At 1000 Hz and
    // 48000 frames a second, frame 12 is a quarter turn, so amplitude 0.25 gives 8191.75, rounded
    // to 8192.
    const double phase = 2 * pi * frequency * double((first + k) % rate) / rate;
    const int16_t s = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(phase)));
    std::memcpy(&out[size_t(k) * 4], &s, 2);
    std::memcpy(&out[size_t(k) * 4 + 2], &s, 2);
  }
  return out;
}

}  // namespace playback_test
