// The server end of a pipe to a child process the main program started: waiting until exactly that
// child has connected, overlapped transfers that give up when the child ends or a time-out passes, and
// the child's end. Plain functions over handles the caller owns; the thread that holds the caller's lock.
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

// How long a child that is being killed may take to be gone.
constexpr DWORD child_end_patience_ms = 5000;

// Kills `process` (exit code 0), again every 100 ms, until it is gone; true once it is. Gives up after
// `patience_ms`: a process that the system cannot end at once (stuck in a driver, or a handle without
// the right to end it) must not hold up the caller for ever.
bool kill_child(HANDLE process, DWORD patience_ms = child_end_patience_ms);

}  // namespace g_t
