// Target "renderer_requests": the real WASAPI renderer takes a hostile command stream on the d pipe
// of one channel, opened as a playback process opens it (the window's open and connect messages,
// then the four pipes). The harness answers the renderer's own requests on the u pipes with plain
// values. Each input is followed by a soft gain set to an odd value and read back, whose replies end the
// session at once when the stream left the renderer in step (else it ends after a quiet spell). Once
// the pipes end and the renderer is told to exit, it must end with a normal exit, in time and within its
// memory bound. Runner thread, and one answering thread per session.
#include <windows.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "core/base/bytes.h"
#include "core/base/com_ptr.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/debugged_child.h"
#include "tools/fuzz/fuzz_targets.h"
#include "tools/fuzz/server_pipe.h"

namespace g_t::fuzz {

namespace {

constexpr DWORD window_ms = 20000;   // for the renderer's window to appear
constexpr DWORD connect_ms = 10000;  // for each of its pipes to connect
constexpr DWORD quiet_ms = 300;      // without a reply, the stream counts as taken
// How often the answering threads look whether the session has ended.
constexpr DWORD answer_poll_ms = 10;
// The soft gain that closes every input: the replies to setting and reading it end the session.
constexpr double closing_gain = 1234.5625;
constexpr DWORD read_ms = 20000;
constexpr DWORD end_ms = 20000;
constexpr size_t memory_bound = size_t(512) << 20;

struct commands_t {
  bytes_t data;
  commands_t& u32(uint32_t v) {
    append_u32(data, v);
    return *this;
  }
  template <class T>
  commands_t& value(T v) {
    append_bytes(data, &v, sizeof v);
    return *this;
  }
  commands_t& block(const bytes_t& b) {
    u32(static_cast<uint32_t>(b.size()));
    append_bytes(data, b.data(), b.size());
    return *this;
  }
};

// The index the renderer opens for the first active render endpoint, in its order of the active
// endpoints of both data flows (a capture endpoint comes first under Wine); -1 when there is none.
int first_render_endpoint() {
  com_ptr_t<IMMDeviceEnumerator> enumerator;
  com_ptr_t<IMMDeviceCollection> all;
  UINT count = 0;
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(enumerator.put()))) ||
      FAILED(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, all.put())) || FAILED(all->GetCount(&count)))
    return -1;
  for (UINT i = 0; i < count; ++i) {
    com_ptr_t<IMMDevice> device;
    com_ptr_t<IMMEndpoint> endpoint;
    EDataFlow flow = eCapture;
    if (SUCCEEDED(all->Item(i, device.put())) && SUCCEEDED(device->QueryInterface(IID_PPV_ARGS(endpoint.put()))) &&
        SUCCEEDED(endpoint->GetDataFlow(&flow)) && flow == eRender)
      return static_cast<int>(i);
  }
  return -1;
}

// Answers the renderer's requests on one u pipe until the pipe ends or the session stops.
void answer_requests(server_pipe_t* pipe, const std::atomic<bool>* stop) {
  while (!*stop) {
    bytes_t code;
    if (!pipe->read_exact(code, 4, answer_poll_ms)) {
      if (code.empty()) continue;  // nothing came yet
      return;
    }
    uint32_t c = 0;
    std::memcpy(&c, code.data(), 4);
    bytes_t reply;
    if (c == renderer_req_get_clock_time || c == renderer_req_get_start_time) {
      int64_t zero = 0;
      append_bytes(reply, &zero, 8);
    } else if (c == renderer_req_has_video) {
      append_u32(reply, 0);
    }
    if (!reply.empty() && !pipe->write(reply, 1000)) return;
  }
}

class renderer_target_t : public target_t {
 public:
  std::string name() const override { return "renderer_requests"; }
  bool is_pipe() const override { return true; }

  void open() override {
    box_ = std::make_unique<test::sandbox_t>("fz_render");
    exe_ = box_->install(renderer_exe_name);
    box_->make_user_dir();
    app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box_->app_name() + L"_mutex").c_str()));
    endpoint_ = first_render_endpoint();
  }

  // A player's session: the format, a start, two samples, the volume and the clock, then a stop; and
  // one that only asks.
  std::vector<seed_t> seeds() override {
    bytes_t samples(4 * 480, 0x10);
    auto push = [&](commands_t& c, int64_t at) {
      c.u32(renderer_cmd_push_sample).block(samples).u32(0).value<int64_t>(at).value<int64_t>(at + 100000);
    };
    commands_t play;
    play.u32(renderer_cmd_set_format).block(stereo_pcm_format()).u32(renderer_cmd_set_running).u32(1);
    play.u32(renderer_cmd_start);
    push(play, 0);
    push(play, 100000);
    play.u32(renderer_cmd_set_volume).value<float>(0.5f).u32(renderer_cmd_get_volume).u32(renderer_cmd_get_device_time);
    play.u32(renderer_cmd_flush).u32(renderer_cmd_stop);
    commands_t ask;
    ask.u32(renderer_cmd_is_shared).u32(renderer_cmd_get_mute).u32(renderer_cmd_set_mute).u32(1);
    ask.u32(renderer_cmd_set_pre_volume).value<double>(0.25).u32(renderer_cmd_get_pre_volume);
    ask.u32(renderer_cmd_set_soft_gain).value<double>(2.0).u32(renderer_cmd_get_soft_gain);
    ask.u32(renderer_cmd_get_format).u32(renderer_cmd_get_ch_div_info).u32(renderer_cmd_get_ch_div_levels);
    ask.u32(renderer_cmd_set_base_time).value<int64_t>(0).u32(renderer_cmd_set_start_time).value<int64_t>(0);
    return {{"play", play.data}, {"ask", ask.data}};
  }

  verdict_t run(const bytes_t& input) override {
    if (endpoint_ < 0) throw failure_t("no render endpoint: the run needs a sound server");
    debugged_child_t child;
    if (!child.start(exe_))
      throw failure_t("the renderer could not be started (error " + std::to_string(child.start_error()) + ")");
    const std::wstring app = box_->app_name(), cls = renderer_class_name(app.c_str());
    HWND window = nullptr;
    for (ULONGLONG end = ::GetTickCount64() + window_ms; !window && ::GetTickCount64() < end && child.running();)
      if (!(window = ::FindWindowW(cls.c_str(), nullptr))) ::Sleep(10);
    if (!window) return ended(child, "the renderer's window did not appear");
    DWORD_PTR id = 0;
    if (!::SendMessageTimeoutW(window, renderer_msg_open, static_cast<WPARAM>(endpoint_), 1, SMTO_ABORTIFHUNG, 10000, &id) || id == 0)
      return ended(child, "the renderer did not open a channel");
    const wchar_t* kinds[4] = {renderer_pipe_d, renderer_pipe_u, renderer_pipe_d_gt, renderer_pipe_u_gt};
    server_pipe_t pipes[4];
    for (int i = 0; i < 4; ++i)
      if (!pipes[i].create(renderer_pipe_name(app.c_str(), kinds[i], static_cast<int32_t>(id))))
        throw failure_t("a pipe could not be created");
    ::PostMessageW(window, renderer_msg_connect, id, static_cast<LPARAM>(::GetCurrentProcessId()));
    for (server_pipe_t& p : pipes)
      if (!p.accept(child.process(), child.id(), connect_ms)) return ended(child, "the renderer did not connect");
    std::atomic<bool> stop{false};
    std::thread u(answer_requests, &pipes[1], &stop), u_gt(answer_requests, &pipes[3], &stop);
    bytes_t stream = input;
    append_u32(stream, renderer_cmd_set_soft_gain);
    append_bytes(stream, &closing_gain, sizeof closing_gain);
    append_u32(stream, renderer_cmd_get_soft_gain);
    pipes[0].write(stream, read_ms);
    bytes_t closing;
    append_u32(closing, 1);
    append_bytes(closing, &closing_gain, sizeof closing_gain);
    const auto closed = [&closing](const bytes_t& r) {
      return r.size() >= closing.size() && std::equal(closing.begin(), closing.end(), r.end() - ptrdiff_t(closing.size()));
    };
    bytes_t replies;
    const bool answered = pipes[0].read_until(replies, closed, quiet_ms, read_ms);
    stop = true;
    u.join();
    u_gt.join();
    for (server_pipe_t& p : pipes) p.close();
    ::PostMessageW(window, renderer_msg_exit, 0, 0);
    size_t memory = 0;
    if (!child.wait_noting_peak(end_ms, &memory)) return verdict_t::hung;
    if (child.crash_code() || child.exit_code() != 0) {
      // Code 3 is a fatal check (or abort) of the renderer's own; its record says which.
      const std::wstring log = box_->user_dir() + L"error.log";
      bytes_t record = read_file(log);
      ::DeleteFileW(log.c_str());
      std::printf("  renderer: exception 0x%08lX in %ls, exit code %lu\n%.*s", child.crash_code(),
                  child.crash_module().c_str(), child.exit_code(), static_cast<int>(record.size()),
                  reinterpret_cast<const char*>(record.data()));
      return verdict_t::crashed;
    }
    if (memory > memory_bound) throw failure_t("the renderer held " + std::to_string(memory) + " bytes at once");
    return answered || !replies.empty() ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override {
    app_mutex_.reset();
    box_.reset();
  }

 private:
  // A session that could not be set up: a crash of the renderer is its verdict, anything else a
  // broken harness.
  static verdict_t ended(debugged_child_t& child, const char* what) {
    if (!child.wait(2000)) child.kill();
    child.wait(INFINITE);
    if (child.crash_code()) return verdict_t::crashed;
    throw failure_t(what);
  }

  std::unique_ptr<test::sandbox_t> box_;
  std::wstring exe_;
  handle_t app_mutex_;
  int endpoint_ = -1;
};

}  // namespace

std::unique_ptr<target_t> make_renderer_requests_target() { return std::make_unique<renderer_target_t>(); }

}  // namespace g_t::fuzz
