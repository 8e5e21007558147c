// The saver pipe's server end and the saver process; runs on whichever thread holds the link's lock.
#include "core/clients/saver_pipe.h"

#include "core/base/trace.h"
#include "core/clients/pipe_server.h"

namespace g_t {

namespace {
constexpr DWORD pipe_buffer_size = 4 * 1024 * 1024;
constexpr DWORD pipe_default_timeout_ms = 1000;
}  // namespace

saver_pipe_t::saver_pipe_t(std::wstring pipe_name, std::wstring saver_path, DWORD connect_timeout_ms,
                           DWORD io_timeout_ms)
    : pipe_name_(std::move(pipe_name)),
      saver_path_(std::move(saver_path)),
      connect_timeout_ms_(connect_timeout_ms),
      io_timeout_ms_(io_timeout_ms),
      io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  TRACE(io_event_.valid());
}

saver_pipe_t::~saver_pipe_t() { close(); }

void saver_pipe_t::close() {
  connected_ = false;
  pipe_.reset();
  process_.reset();
  process_id_ = 0;
}

bool saver_pipe_t::let_go(DWORD ms) {
  TRACE_ENTER();
  connected_ = false;
  pipe_.reset();
  if (!process_) return true;
  if (::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return false;
  process_.reset();
  process_id_ = 0;
  started_ = false;
  return true;
}

void saver_pipe_t::end_saver() {
  TRACE_ENTER();
  if (process_) {
    ::DisconnectNamedPipe(pipe_.get());
    pipe_.reset();
    ::TerminateProcess(process_.get(), 0);
    process_.reset();
  }
  close();
}

bool saver_pipe_t::reset() {
  TRACE_ENTER();
  end_saver();
  // A pipe name that another program holds, or a saver the system will not start (gone, blocked), fails
  // this start as a saver that never connects would: the link keeps what it holds and tries again later.
  // Overlapped, so that every wait on the saver is bounded; remote clients are never let in.
  if (!pipe_.reset(::CreateNamedPipeW(pipe_name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                      PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, PIPE_UNLIMITED_INSTANCES,
                                      pipe_buffer_size, pipe_buffer_size, pipe_default_timeout_ms, nullptr)))
    return false;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(saver_path_.c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    pipe_.reset();
    return false;
  }
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  process_id_ = pi.dwProcessId;
  started_ = true;
  if (!wait_for_client()) {
    end_saver();
    return false;
  }
  ::SetPriorityClass(process_.get(), IDLE_PRIORITY_CLASS);
  connected_ = true;
  return true;
}

bool saver_pipe_t::wait_for_client() {
  return wait_for_child(pipe_.get(), io_event_.get(), process_.get(), process_id_, connect_timeout_ms_);
}

bool saver_pipe_t::transfer(bool write, void* data, size_t size) {
  return pipe_transfer(pipe_.get(), io_event_.get(), nullptr, write, data, size, io_timeout_ms_);
}

bool saver_pipe_t::write_bytes(const void* data, size_t size) {
  return connected_ && transfer(true, const_cast<void*>(data), size);
}

bool saver_pipe_t::read_bytes(void* data, size_t size) { return connected_ && transfer(false, data, size); }

bool saver_pipe_t::exchange(uint32_t kind, const uint8_t* blob, uint32_t size) {
  TRACE_ENTER();
  uint32_t head[2] = {kind, size};
  uint32_t reply = 0;
  if (write_bytes(head, sizeof head) && write_bytes(blob, size) && read_bytes(&reply, sizeof reply)) return true;
  connected_ = false;  // a short read or write: the saver counts as gone
  return false;
}

}  // namespace g_t
