// The search client's object and its searches: requests are registered under the program-wide
// section, handed to the client thread by id and waited for on the searching thread (or, for an async
// operation, on a pool thread). Any thread.
#include "filesys/search/everything_t.h"

#include <process.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/base/defer_list.h"
#include "core/base/trace.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

namespace {

constexpr UINT request_message = WM_APP + 100;
constexpr DWORD answer_time_limit_ms = 10000;

}  // namespace

everything_t* everything_t::inst() {
  static everything_t client;
  return &client;
}

everything_t::everything_t() : cs(cs_t::inst()) {
  TRACE_ENTER();
  TRACE(thread.reset( reinterpret_cast<HANDLE>(
      ::_beginthreadex( nullptr, system_call_stack, thread_entry, this, stack_reservation, nullptr ) ) ));
  while (!ready) ::Sleep(1);
}

everything_t::~everything_t() {
  ::PostMessageW(window.get(), WM_QUIT, 0, 0);
  ::WaitForSingleObject(thread.get(), INFINITE);
  lock_t l(cs);
  pending.clear();  // the requests belong to their searching calls
}

unsigned __stdcall everything_t::thread_entry(void* self) {
  static_cast<everything_t*>(self)->thread_main();
  return 0;
}

everything_t::request_t* everything_t::find(uint64_t id) {
  for (request_t* r : pending)
    if (r->id == id) return r;
  return nullptr;
}

void everything_t::give_up(uint32_t id) {
  lock_t l(cs);
  if (request_t* r = find(id)) ::SetEvent(r->event.get());
}

EVERYTHING_IPC_LISTW* everything_t::search(const wchar_t* text, bool match_path, bool regex) {
  return run_search(text, match_path, regex,
                    [](HANDLE event) { return ::WaitForSingleObject(event, answer_time_limit_ms); });
}

EVERYTHING_IPC_LISTW* everything_t::search_async_nob(const wchar_t* text, bool match_path, bool regex) {
  return run_search(text, match_path, regex, [](HANDLE event) {
    DWORD waited = WAIT_TIMEOUT;
    a_wait([&] { waited = ::WaitForSingleObject(event, answer_time_limit_ms); });
    return waited;
  });
}

EVERYTHING_IPC_LISTW* everything_t::run_search(const wchar_t* text, bool match_path, bool regex,
                                               const std::function<DWORD(HANDLE)>& wait) {
  TRACE_ENTER();
  if (suspended) return nullptr;
  auto* r = new request_t;
  defer_list_t cleanup;
  cleanup.add([this, r] {
    {
      lock_t l(cs);
      auto at = std::find(pending.begin(), pending.end(), r);
      if (at != pending.end()) pending.erase(at);
    }
    std::free(r->result);  // an answer that came after the wait ended
    delete r;
  });
  {
    lock_t l(cs);
    r->id = ++last_id;
    r->text = text ? text : L"";
    r->match_path = match_path;
    r->regex = regex;
    TRACE(r->event.reset( ::CreateEventW( nullptr, FALSE, FALSE, nullptr ) ));
    pending.push_back(r);
  }
  // The client thread finds the request again by its id: it may come to it after this call has ended.
  if (!::PostMessageW(window.get(), request_message, 0, static_cast<LPARAM>(r->id))) return nullptr;
  if (wait(r->event.get()) != WAIT_OBJECT_0) return nullptr;
  lock_t l(cs);
  return std::exchange(r->result, nullptr);
}

}  // namespace g_t
