// The client of the Everything search tool: one object for the process with a thread of its own that
// owns the hidden reply window "everything_t" and runs its message loop. Searches come from any thread
// and wait for their reply at most 10 s; the pending requests are guarded by the program-wide section.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/handles.h"

namespace g_t {

struct EVERYTHING_IPC_LISTW;

class everything_t {
 public:
  // The process's client, started on first use and ended at process exit.
  static everything_t* inst();
  ~everything_t();
  everything_t(const everything_t&) = delete;
  everything_t& operator=(const everything_t&) = delete;

  // The tool's reply to a query (owned by the caller, freed with free()), or null for none: no tool,
  // a refused or malformed answer, suspended searches, or 10 s without an answer. Blocks the calling
  // thread.
  EVERYTHING_IPC_LISTW* search(const wchar_t* text, bool match_path, bool regex);
  // The same; inside an async operation only that operation waits (and may be cancelled meanwhile).
  EVERYTHING_IPC_LISTW* search_async_nob(const wchar_t* text, bool match_path, bool regex);

  // The reply window's subclass procedure and the client thread's body.
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void thread_main();

  // While set, every search gives no result at once (set while shell changes are handled).
  std::atomic<uint8_t> suspended{0};
  // Suspends the searches of the process's client for a scope.
  struct suspend_t {
    suspend_t() { inst()->suspended = 1; }
    ~suspend_t() { inst()->suspended = 0; }
    suspend_t(const suspend_t&) = delete;
    suspend_t& operator=(const suspend_t&) = delete;
  };
  window_t window;  // owned by the client thread; read by others once `ready` is set

 private:
  struct request_t {
    uint32_t id = 0;
    std::wstring text;
    bool match_path = false;
    bool regex = false;
    handle_t event;  // auto-reset: answered or given up
    EVERYTHING_IPC_LISTW* result = nullptr;
  };

  everything_t();
  EVERYTHING_IPC_LISTW* run_search(const wchar_t* text, bool match_path, bool regex,
                                   const std::function<DWORD(HANDLE)>& wait);
  // Under the lock: the pending request with this id, or null when its caller has gone.
  request_t* find(uint64_t id);
  // Ends the wait of a pending request without a result.
  void give_up(uint32_t id);
  void on_request(uint32_t id);
  void on_reply(const COPYDATASTRUCT* data);
  static unsigned __stdcall thread_entry(void* self);
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);

  CRITICAL_SECTION* cs;
  handle_t thread;
  std::atomic<bool> ready{false};
  std::vector<request_t*> pending;
  uint32_t last_id = 0;
};

}  // namespace g_t
