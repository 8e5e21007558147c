// The server end of the saver pipe and the saver process behind it. Not locked itself: the saver
// link uses it under its own lock; tests drive it directly to act as the main program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/base/handles.h"

namespace g_t {

class saver_pipe_t {
 public:
  // connect_timeout_ms bounds the wait for the started saver to connect; io_timeout_ms bounds each
  // read or write of an exchange.
  saver_pipe_t(std::wstring pipe_name, std::wstring saver_path, DWORD connect_timeout_ms, DWORD io_timeout_ms);
  ~saver_pipe_t();  // like close()
  saver_pipe_t(const saver_pipe_t&) = delete;
  saver_pipe_t& operator=(const saver_pipe_t&) = delete;

  // Ends a known saver, creates the pipe anew, starts the saver and waits until that very process
  // has connected (other clients are turned away). False when the pipe or the saver could not be made,
  // or it did not connect in time or ended first; then it is ended and nothing is left connected.
  bool reset();

  // Closes the pipe and lets the saver go: it sees the end, writes what it holds and exits.
  void close();

  // The same, then waits up to `ms` for the saver to have written and ended. True when it ended: it
  // holds nothing any more, and a later reset starts a new saver without resending what this one wrote.
  // Otherwise it writes on by itself and stays known, so that a later reset ends it before a new one
  // may write.
  bool let_go(DWORD ms);

  bool connected() const { return connected_; }
  bool started_before() const { return started_; }  // a saver was started at least once
  DWORD process_id() const { return process_id_; }
  HANDLE process() const { return process_.get(); }

  // One whole message: kind, byte count, blob, then the 4-byte reply. False when any part fails
  // or times out; the pipe then counts as no longer connected.
  bool exchange(uint32_t kind, const uint8_t* blob, uint32_t size);

  // Raw transfers of exactly `size` bytes (tests use them to send malformed messages).
  bool write_bytes(const void* data, size_t size);
  bool read_bytes(void* data, size_t size);

 private:
  void end_saver();
  bool wait_for_client();
  bool transfer(bool write, void* data, size_t size);

  std::wstring pipe_name_;
  std::wstring saver_path_;
  DWORD connect_timeout_ms_;
  DWORD io_timeout_ms_;
  file_handle_t pipe_;
  handle_t process_;
  DWORD process_id_ = 0;
  handle_t io_event_;  // manual reset, for the overlapped connect, reads and writes
  bool connected_ = false;
  bool started_ = false;
};

}  // namespace g_t
