// The search client's thread: its hidden reply window "everything_t", the queries it sends to the
// tool's window and the replies it receives, also while it is still sending a query. Client thread.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/search/everything_list.h"
#include "filesys/search/everything_t.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

constexpr UINT request_message = WM_APP + 100;
// A tool that does not take a query within this time is given up on, so that it holds up no later
// search (and no exit).
constexpr UINT send_time_limit_ms = 5000;

}  // namespace

void everything_t::thread_main() {
  TRACE_ENTER();
  WNDCLASSW wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"everything_t";
  ::RegisterClassW(&wc);
  TRACE(window.reset( ::CreateWindow( L"everything_t", L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) ));
  ::SetWindowSubclass(window.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ready = true;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::RemoveWindowSubclass(window.get(), subclass_proc, 1);
  window.reset();
}

LRESULT CALLBACK everything_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                             DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<everything_t*>(self)->on_message(message, wparam, lparam); });
}

LRESULT everything_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case request_message:
      on_request(static_cast<uint32_t>(lparam));
      return 0;
    case WM_COPYDATA:
      on_reply(reinterpret_cast<const COPYDATASTRUCT*>(lparam));
      return TRUE;
    default:
      return ::DefSubclassProc(window.get(), message, wparam, lparam);
  }
}

void everything_t::on_request(uint32_t id) {
  std::wstring text;
  bool match_path = false, regex = false;
  {
    lock_t l(cs);
    request_t* r = find(id);
    if (!r) return;  // its caller has stopped waiting
    std::free(std::exchange(r->result, nullptr));
    text = r->text;
    match_path = r->match_path;
    regex = r->regex;
  }
  HWND tool = ::FindWindowW(L"EVERYTHING_TASKBAR_NOTIFICATION", nullptr);
  if (!tool) {
    give_up(id);
    return;
  }
  // Handles fit in 32 bits in both builds; the block keeps 32-bit fields.
  uint32_t reply_window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.get()));
  byte_vector_t block = everything_list::make_query(reply_window, id, match_path, regex, text);
  COPYDATASTRUCT data = {everything_list::query_copy_data, static_cast<DWORD>(block.size()), block.data()};
  DWORD_PTR answer = 0;
  // Replies sent while this send waits are handled here, in on_message.
  LRESULT sent = ::SendMessageTimeoutW(tool, WM_COPYDATA, reinterpret_cast<WPARAM>(window.get()),
                                       reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                       send_time_limit_ms, &answer);
  if (!sent || !answer) give_up(id);
}

void everything_t::on_reply(const COPYDATASTRUCT* data) {
  if (!data) return;
  // The block comes from another process: a malformed one answers its request with nothing.
  EVERYTHING_IPC_LISTW* copy = nullptr;
  if (everything_list::is_valid(data->lpData, data->cbData)) {
    copy = static_cast<EVERYTHING_IPC_LISTW*>(std::malloc(data->cbData));
    if (copy) std::memcpy(copy, data->lpData, data->cbData);
  }
  lock_t l(cs);
  request_t* r = find(data->dwData);
  // A reply for no pending request (one given up on, or a stray id) concerns no other search.
  if (!r || r->result) {
    std::free(copy);
    return;
  }
  r->result = copy;
  ::SetEvent(r->event.get());
}

}  // namespace g_t
