// One player's channel: its four pipes, the thread that reads and serves its commands, and the requests
// that the render and DSP threads send its player. The channel thread runs serve; requests run on the
// render and DSP threads (and a pooled thread for the pause request) under the channel lock.
#include <objbase.h>
#include <process.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/base/pipe_io.h"
#include "playback/renderer/renderer.h"

namespace g_t {

renderer_t::wasapi_t::wasapi_t(renderer_t* r, int32_t channel_id) : owner(r), id(channel_id) {
  ::InitializeCriticalSection(&cs);
}

bool renderer_t::wasapi_t::open_pipes(DWORD player_id) {
  const wchar_t* app = owner->app_name.c_str();
  // The player that asked made the four pipes: a pipe that is missing, or that another program serves
  // (it made the name first), refuses the channel. The message may come from anyone, so this is no
  // broken assumption of ours.
  auto open = [app, player_id, this](const wchar_t* kind, file_handle_t* pipe) {
    const std::wstring name = renderer_pipe_name(app, kind, id);
    pipe->reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ULONG server = 0;
    return pipe->valid() && ::GetNamedPipeServerProcessId(pipe->get(), &server) && server == player_id;
  };
  return player_id != 0 && open(renderer_pipe_d, &d_pipe) && open(renderer_pipe_u, &u_pipe) &&
         open(renderer_pipe_d_gt, &d_pipe_gt) && open(renderer_pipe_u_gt, &u_pipe_gt);
}

renderer_t::wasapi_t::~wasapi_t() {
  while (!queue.empty()) {
    sample_t* s = queue.head;
    queue.remove(s);
    s->release();
  }
  ::DeleteCriticalSection(&cs);
}

void renderer_t::wasapi_t::start() {
  TRACE_ENTER();
  TRACE(thread.reset( (HANDLE)::_beginthreadex( nullptr, 0, thread_proc, this, 0, (unsigned *)&thread_id ) ));
}

unsigned __stdcall renderer_t::wasapi_t::thread_proc(void* self) {
  auto* channel = static_cast<wasapi_t*>(self);
  ::CoInitialize(nullptr);
  channel->serve();
  ::CoUninitialize();
  return 0;
}

void renderer_t::wasapi_t::serve() {
  try {
    for (;;) {
      const uint32_t code = read_value<uint32_t>();
      serve_command(code);
      ::FlushFileBuffers(d_pipe.get());
    }
  } catch (const failed_t&) {
    owner->channel_ended(this);  // drops this thread's reference
  }
}

void renderer_t::wasapi_t::read(void* p, uint32_t n) {
  if (!read_exact(d_pipe.get(), p, n)) throw failed_t{};
}

void renderer_t::wasapi_t::write(const void* p, uint32_t n) {
  if (!write_all(d_pipe.get(), p, n)) throw failed_t{};
}

std::vector<uint8_t> renderer_t::wasapi_t::read_block(uint32_t limit) {
  const uint32_t n = read_value<uint32_t>();
  if (n > limit) throw failed_t{};  // no peer sends that much: the two ends are out of step
  std::vector<uint8_t> block(n);
  if (n) read(block.data(), n);
  return block;
}

void renderer_t::wasapi_t::new_run() {
  start_known = false;
  handed_over_run = false;
  ++run_changes;
  run_packets = 0;
}

bool renderer_t::wasapi_t::is_first() {
  lock_t held(&owner->cs);
  return !owner->channels.empty() && owner->channels.front() == this;
}

bool renderer_t::wasapi_t::tell(HANDLE pipe, uint32_t request) {
  lock_t held(&cs);
  if (!write_all(pipe, &request, sizeof request)) return false;
  ::FlushFileBuffers(pipe);
  return true;
}

bool renderer_t::wasapi_t::ask_i64(uint32_t request, int64_t* answer) {
  lock_t held(&cs);
  if (!write_all(u_pipe.get(), &request, sizeof request)) return false;
  ::FlushFileBuffers(u_pipe.get());
  return read_exact(u_pipe.get(), answer, sizeof *answer);
}

bool renderer_t::wasapi_t::ask_u32(uint32_t request, uint32_t* answer) {
  lock_t held(&cs);
  if (!write_all(u_pipe.get(), &request, sizeof request)) return false;
  ::FlushFileBuffers(u_pipe.get());
  return read_exact(u_pipe.get(), answer, sizeof *answer);
}

}  // namespace g_t
