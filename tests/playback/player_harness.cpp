// The playback process driven as the main program drives it; test thread.
#include "tests/playback/player_harness.h"

#include <psapi.h>

#include <cstring>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "tests/support/process.h"

namespace playback_test {

namespace {

// Limit for a single read or write. It exceeds the 10000 ms the tests pass to set_path and
// init_graph, so a slow open can still deliver its reply.
constexpr DWORD io_timeout_ms = 30000;
constexpr DWORD connect_timeout_ms = 30000;

// The Enhanced Video Renderer's class, as an application manifest names it.
constexpr const char* evr_clsid = "{FA10746C-9B63-4B6C-BC49-FC300EA5F256}";

// Cuts each character down to one byte, which keeps ASCII text intact; other characters are lost.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The calling process's environment with `extra` set, as a block for CreateProcess.
std::vector<wchar_t> environment_block(const std::map<std::wstring, std::wstring>& extra) {
  // The map holds one value per name, so an entry of `extra` replaces the inherited one. Names
  // compare with case, so an override must be spelled as the calling process has it.
  std::map<std::wstring, std::wstring> vars;
  if (wchar_t* env = ::GetEnvironmentStringsW()) {
    // The block is a run of null-terminated strings closed by an empty one, so each step skips the
    // text and its null.
    for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      // For "=C:=C:\work", searching from index 1 finds the second '=' and yields the name "=C:"
      // and the value "C:\work".
      const size_t eq = entry.find(L'=', 1);  // "=C:" entries start with '='
      if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    ::FreeEnvironmentStringsW(env);
  }
  for (const auto& [name, value] : extra) vars[name] = value;
  std::vector<wchar_t> block;
  for (const auto& [name, value] : vars) {
    const std::wstring entry = name + L"=" + value;
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(0);
  }
  // Each entry already has its own null; this further one is the empty string that ends the block.
  block.push_back(0);
  return block;
}

}  // namespace

// The fields are gathered in `data` and returning *this lets calls be chained. Nothing reaches the
// pipe until the finished request is sent.
player_request_t& player_request_t::bytes(const void* p, size_t n) {
  g_t::append_bytes(data, p, n);
  return *this;
}
player_request_t& player_request_t::u32(uint32_t v) { return bytes(&v, sizeof v); }
// The count leaves out the terminator although the terminator is sent: "ab" goes as 2 followed by
// 6 bytes.
player_request_t& player_request_t::path(const std::wstring& text) {
  u32(static_cast<uint32_t>(text.size()));
  return bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
// Unlike path, the count includes the terminator: "ab" goes as 3 followed by the same 6 bytes.
// Mixing up the two forms would put the reader out of step with the stream.
player_request_t& player_request_t::name(const std::wstring& text) {
  u32(static_cast<uint32_t>(text.size() + 1));
  return bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
// The count is in bytes, and an empty block is just the count 0.
player_request_t& player_request_t::block(const std::vector<uint8_t>& d) {
  u32(static_cast<uint32_t>(d.size()));
  return bytes(d.data(), d.size());
}

app_window_t::app_window_t(const std::wstring& app_name) : class_name_(app_name + L"_app_window_t") {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name_.c_str();
  ::RegisterClassW(&wc);
  // A 1 by 1 popup created without WS_VISIBLE, so it exists to be found by class or title and
  // never shows on screen.
  window_.reset(::CreateWindowExW(0, class_name_.c_str(), (app_name + L"_app_window").c_str(), WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, wc.hInstance, nullptr));
}

app_window_t::~app_window_t() {
  // The window has to go first: Windows refuses to unregister a class while a window of it still
  // exists.
  window_.reset();
  ::UnregisterClassW(class_name_.c_str(), ::GetModuleHandleW(nullptr));
}

video_window_t::video_window_t(int width, int height) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"player_test_video_window";
  ::RegisterClassW(&wc);  // a second window finds the class registered
  // width and height are meant for the client area. AdjustWindowRect grows the rectangle by the
  // frame and moves its left and top below zero, so the outer size is taken as differences.
  RECT r = {0, 0, width, height};
  ::AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  window_.reset(::CreateWindowExW(0, wc.lpszClassName, L"player test video", WS_OVERLAPPEDWINDOW, 0, 0,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr));
}

// The class is left registered on purpose of sharing: other video windows use the same name.
video_window_t::~video_window_t() = default;

// box is a reference to *own_box_, so own_box_ must be declared ahead of box in the class to be
// constructed first. The event is manual-reset and starts unsignalled.
player_run_t::player_run_t(const char* label)
    : own_box_(std::make_unique<g_t::test::sandbox_t>(label)),
      box(*own_box_),
      io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// A further run in the sandbox of `first`. own_box_ stays empty, which start() takes as the sign
// of a second run, and `first` must outlive this object because box refers to its sandbox.
player_run_t::player_run_t(player_run_t& first) : box(first.box), io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// Closing the pipe first is what asks the process to end, since it exits when the pipe breaks. It
// gets 10 s before it is killed with code 99; the second wait lets the kill take effect before the
// members, the sandbox among them, are destroyed.
player_run_t::~player_run_t() {
  pipe_.reset();
  if (process_ && ::WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) ::TerminateProcess(process_.get(), 99);
  if (process_) ::WaitForSingleObject(process_.get(), 5000);
}

// Call it before start(), because Windows reads the manifest when the process is created. The
// comClass entry makes COM load the class from the named DLL ahead of the registry. The copy's
// result is not checked: naming a DLL that does not exist is a way to make creating the renderer
// fail.
void player_run_t::replace_video_renderer(const std::wstring& dll) {
  ::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + dll).c_str(), (box.dir() + dll).c_str(), FALSE);
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
      "  <assemblyIdentity type=\"win32\" name=\"velkin.player.test\" version=\"1.0.0.0\"/>\r\n"
      "  <file name=\"" + narrow(dll) + "\">\r\n"
      "    <comClass clsid=\"" + evr_clsid + "\" threadingModel=\"Both\"/>\r\n"
      "  </file>\r\n"
      "</assembly>\r\n";
  // Windows looks for an external manifest under the full exe name with ".manifest" appended.
  g_t::test::write_file_bytes(box.dir() + std::wstring(g_t::player_exe_name) + L".manifest", manifest);
}

std::wstring player_run_t::file(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
  const std::wstring path = box.dir() + name;
  g_t::test::write_file_bytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// Sets up the main program's side before launching: window and mutex first, because the process
// ends when it finds both gone, then the pipe, then the process. True means the process started
// and, with own_pipe, that the pipe connect finished as well.
bool player_run_t::start(bool app_window, bool app_mutex, bool own_pipe) {
  box.make_user_dir();
  // In a shared sandbox the first run already stands for the main program, and the names derived
  // from app_name would be the same.
  if (!own_box_) app_window = app_mutex = false;
  if (app_window) app_window_ = std::make_unique<app_window_t>(box.app_name());
  if (app_mutex)
    app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
  const std::wstring exe = box.install(g_t::player_exe_name);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets a modifiable buffer. The quotes
  // keep a path with spaces as one argument.
  std::wstring cmd = L"\"" + exe + L"\"";
  std::vector<wchar_t> env = environment_block(environment_);
  auto start_process = [&] {
    // With no variables added, a null block makes the child inherit the environment as it is; the
    // block built above is used only when environment_ has entries.
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                          environment_.empty() ? nullptr : env.data(), box.dir().c_str(), &si, &pi))
      return false;
    ::CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    process_id_ = pi.dwProcessId;
    return true;
  };
  // Without its own pipe, pipe_ stays empty and the requests of this object fail at once in
  // transfer().
  if (!own_pipe) return start_process();
  // The main program's pipe: duplex, byte mode, 255 instances, 4 MiB each way, 1000 ms default time-out.
  pipe_.reset(::CreateNamedPipeW((L"\\\\.\\pipe\\" + box.app_name() + g_t::player_pipe_suffix).c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 255, 4 << 20, 4 << 20,
                                 1000, nullptr));
  if (!pipe_) return false;
  OVERLAPPED ov = {};
  ov.hEvent = io_event_.get();
  ::ResetEvent(ov.hEvent);
  // Listening begins before the process exists, so the pipe is there when it tries to connect. On
  // an overlapped pipe the call normally returns zero with ERROR_IO_PENDING.
  const BOOL connected = ::ConnectNamedPipe(pipe_.get(), &ov);
  // The error is taken here because start_process makes further system calls that could overwrite
  // it. A nonzero return is treated like ERROR_PIPE_CONNECTED.
  const DWORD err = connected ? ERROR_PIPE_CONNECTED : ::GetLastError();
  if (!start_process()) return false;
  return g_t::test::finish_pipe_connect(pipe_.get(), &ov, err, process_.get(), connect_timeout_ms);
}

// Reads and writes both pass through here and share io_event_, so one transfer must finish before
// the next begins. Without a pipe, as after closing it, the result is false.
bool player_run_t::transfer(bool write, void* p, size_t n) {
  return pipe_ && g_t::test::pipe_transfer(pipe_.get(), io_event_.get(), write, p, n, io_timeout_ms);
}

// The const_cast is there because transfer has a single pointer parameter for both directions.
bool player_run_t::write(const void* p, size_t n) { return transfer(true, const_cast<void*>(p), n); }
bool player_run_t::read(void* p, size_t n) { return transfer(false, p, n); }

// nullopt means that no complete answer came, which tests tell apart from an answer of 0.
std::optional<uint32_t> player_run_t::read_u32() {
  uint32_t v = 0;
  if (!read(&v, sizeof v)) return std::nullopt;
  return v;
}

// With ms at 0 this just polls. *code is written only once the process has ended, so a caller's
// preset value survives a time-out; a process that was never started gives false.
bool player_run_t::ended(DWORD ms, DWORD* code) const {
  if (!process_ || ::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process_.get(), code);
  return true;
}

// The peak never falls, so a test that polls it cannot miss a short rise. 0 stands for a failed
// query, which is why tests also check that the value is above 0.
size_t player_run_t::peak_memory() const {
  PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
  if (!process_ || !::GetProcessMemoryInfo(process_.get(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

std::string player_run_t::error_log() const { return g_t::test::read_file_bytes(box.user_dir() + L"error.log"); }

// Replies carry no tag and are matched to requests by order alone. A request that is answered must
// have its reply read before the next one is asked, or later answers would be taken for the wrong
// request.
std::optional<uint32_t> player_run_t::ask_u32(const player_request_t& r) {
  if (!send(r)) return std::nullopt;
  return read_u32();
}

// True tells only that the request was written. The process sends nothing back, so its effect
// shows in the reply to a later request.
bool player_run_t::set_window(HWND window) {
  // Window handles travel in 32 bits.
  return send(player_request_t(g_t::player_cmd_set_window).u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))));
}
bool player_run_t::set_position(uint32_t position) {
  return send(player_request_t(g_t::player_cmd_set_position_async).u32(position));
}
std::optional<uint32_t> player_run_t::get_position() { return ask_u32(player_request_t(g_t::player_cmd_get_position)); }
std::optional<uint32_t> player_run_t::get_duration() { return ask_u32(player_request_t(g_t::player_cmd_get_duration)); }
std::optional<uint32_t> player_run_t::get_state() { return ask_u32(player_request_t(g_t::player_cmd_get_state)); }

std::optional<std::vector<g_t::player_source_stream_t>> player_run_t::get_source_streams() {
  const std::optional<uint32_t> count = ask_u32(player_request_t(g_t::player_cmd_get_source_streams));
  // The limit keeps a reply that is out of step from sizing a huge buffer.
  if (!count || *count > 4096) return std::nullopt;
  std::vector<g_t::player_source_stream_t> streams(*count);
  // The entries arrive as raw structures right after the count, so both processes must agree on
  // the layout of player_source_stream_t. A count of 0 has nothing behind it and skips the read.
  if (!streams.empty() && !read(streams.data(), streams.size() * sizeof streams[0])) return std::nullopt;
  return streams;
}

bool player_run_t::set_source_stream(uint32_t index) {
  return send(player_request_t(g_t::player_cmd_set_source_stream_async).u32(index));
}

std::optional<uint32_t> player_run_t::set_audio_output(const player_audio_output_t& output) {
  // The output is serialized on its own first because block() must send the record's length ahead
  // of its bytes.
  g_t::byte_vector_t record;
  output.serialize(record);
  return ask_u32(player_request_t(g_t::player_cmd_set_audio_output).block(record));
}

std::optional<uint32_t> player_run_t::update_audio_output(const player_audio_output_t& output) {
  g_t::byte_vector_t record;
  output.serialize(record);
  return ask_u32(player_request_t(g_t::player_cmd_update_audio_output).block(record));
}

// The order on the wire is time-out, path, start; set_mem has the same order with a byte block in
// place of the path.
std::optional<uint32_t> player_run_t::set_path(uint32_t timeout_ms, const std::wstring& path, uint32_t start) {
  return ask_u32(player_request_t(g_t::player_cmd_set_path).u32(timeout_ms).path(path).u32(start));
}

std::optional<uint32_t> player_run_t::set_mem(uint32_t timeout_ms, const std::vector<uint8_t>& bytes, uint32_t start) {
  return ask_u32(player_request_t(g_t::player_cmd_set_mem).u32(timeout_ms).block(bytes).u32(start));
}

std::optional<uint32_t> player_run_t::init_graph(uint32_t timeout_ms) {
  return ask_u32(player_request_t(g_t::player_cmd_init_graph).u32(timeout_ms));
}

std::optional<uint32_t> player_run_t::play() { return ask_u32(player_request_t(g_t::player_cmd_play)); }
bool player_run_t::pause() { return send(player_request_t(g_t::player_cmd_pause_async)); }
bool player_run_t::terminate(uint32_t keep_renderer) {
  return send(player_request_t(g_t::player_cmd_terminate).u32(keep_renderer));
}
bool player_run_t::set_volume(int32_t volume) {
  return send(player_request_t(g_t::player_cmd_set_volume_async).i32(volume));
}
std::optional<int32_t> player_run_t::get_volume() {
  const std::optional<uint32_t> v = ask_u32(player_request_t(g_t::player_cmd_get_volume));
  if (!v) return std::nullopt;
  // Signed values travel as the same 32 bits: -1000 arrives as 0xFFFFFC18 and the cast brings it
  // back.
  return static_cast<int32_t>(*v);
}
std::optional<uint32_t> player_run_t::get_mute() { return ask_u32(player_request_t(g_t::player_cmd_get_mute)); }
std::optional<uint32_t> player_run_t::is_wasapi_e() { return ask_u32(player_request_t(g_t::player_cmd_is_wasapi_e_)); }
std::optional<uint32_t> player_run_t::get_audio_dev_type() {
  return ask_u32(player_request_t(g_t::player_cmd_get_audio_dev_type));
}
bool player_run_t::set_pre_volume(int32_t gain_x1000) {
  return send(player_request_t(g_t::player_cmd_set_pre_volume_async).i32(gain_x1000));
}
std::optional<int32_t> player_run_t::get_pre_volume() {
  const std::optional<uint32_t> v = ask_u32(player_request_t(g_t::player_cmd_get_pre_volume));
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}
std::optional<uint32_t> player_run_t::is_video() { return ask_u32(player_request_t(g_t::player_cmd_is_video)); }
bool player_run_t::set_window_size(int32_t width, int32_t height) {
  return send(player_request_t(g_t::player_cmd_set_window_size).i32(width).i32(height));
}
std::optional<uint32_t> player_run_t::repaint_video() { return ask_u32(player_request_t(g_t::player_cmd_repaint_video)); }

std::optional<std::array<double, 8>> player_run_t::get_ch_div_levels() {
  // The reply has no count, just eight doubles, 64 bytes. The array is left unset because it is
  // returned only after a complete read.
  std::array<double, 8> levels;
  if (!send(player_request_t(g_t::player_cmd_get_ch_div_levels)) || !read(levels.data(), sizeof levels))
    return std::nullopt;
  return levels;
}

std::optional<std::wstring> player_run_t::get_ch_div_info() {
  const std::optional<uint32_t> n = ask_u32(player_request_t(g_t::player_cmd_get_ch_div_info));
  if (!n || *n > 65536) return std::nullopt;
  // The count is in characters, so twice as many bytes follow. A terminator sent by the process
  // stays in the string as its last character.
  std::wstring text(*n, L'\0');
  if (!read(text.data(), text.size() * sizeof(wchar_t))) return std::nullopt;
  return text;
}

bool player_run_t::set_ds_filter(const std::vector<std::wstring>& names) {
  player_request_t r(g_t::player_cmd_set_ds_filter);
  r.u32(static_cast<uint32_t>(names.size()));
  // Each name carries its own count, terminator included, and an empty list is sent as the count 0
  // alone.
  for (const std::wstring& n : names) r.name(n);
  return send(r);
}

std::optional<uint32_t> player_run_t::reopen(uint32_t timeout_ms, const std::wstring& path) {
  // Takes a time-out and a path like set_path, but no start position follows.
  return ask_u32(player_request_t(g_t::player_cmd_reopen).u32(timeout_ms).path(path));
}

std::optional<g_t::player_graph_t> player_run_t::get_ds_graph() {
  if (!send(player_request_t(g_t::player_cmd_get_ds_graph))) return std::nullopt;
  g_t::player_graph_t graph;
  // The decoder pulls what it needs through the callback, so a failed read on the pipe ends the
  // decoding and gives nullopt instead of a partial graph.
  if (!g_t::decode_player_graph([this](void* p, size_t n) { return read(p, n); }, &graph)) return std::nullopt;
  return graph;
}

bool player_run_t::set_timeout(uint32_t timeout_ms) {
  return send(player_request_t(g_t::player_cmd_set_timeout).u32(timeout_ms));
}

// Names must match exactly, case included, and the first match wins. The pointer refers into
// `graph` and is good only while that object lives unchanged.
const g_t::player_graph_filter_t* find_filter(const g_t::player_graph_t& graph, const std::wstring& name) {
  for (const g_t::player_graph_filter_t& f : graph)
    if (f.name == name) return &f;
  return nullptr;
}

std::string filter_list(const g_t::player_graph_t& graph) {
  std::string s;
  for (const g_t::player_graph_filter_t& f : graph) s += "\"" + narrow(f.name) + "\" ";
  return s;
}

}  // namespace playback_test
