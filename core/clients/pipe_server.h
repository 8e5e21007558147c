// The server end of a pipe to a child process the main program started: waiting until exactly that
// child has connected, and overlapped transfers that give up when the child ends or a time-out
// passes. Plain functions over handles the caller owns; the thread that holds the caller's lock.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>

namespace g_t {

// Waits on `pipe` (created with FILE_FLAG_OVERLAPPED and PIPE_REJECT_REMOTE_CLIENTS) until the
// process `process_id` has connected; any other client is turned away and the wait goes on. False
// when `process` ended first, `timeout_ms` passed or `stop` became true. `event` is a manual-reset
// event used for the overlapped connect.
bool wait_for_child(HANDLE pipe, HANDLE event, HANDLE process, DWORD process_id, DWORD timeout_ms,
                    const std::atomic<bool>* stop = nullptr);

// Moves exactly `size` bytes over the overlapped `pipe`, part by part (a byte-mode pipe may deliver
// in pieces), each part with its own OVERLAPPED on the manual-reset `event`. False when the pipe
// broke, `process` (when given) ended or one part outlasted `timeout_ms` (INFINITE: no limit).
bool pipe_transfer(HANDLE pipe, HANDLE event, HANDLE process, bool writing, void* data, size_t size,
                   DWORD timeout_ms);

}  // namespace g_t
