// Message loops: hooks first, exceptions of handlers turned into a notice, spare builds while idle.
#include "core/async/message_loop.h"

#include <memory>
#include <utility>

#include "core/async/async_errors.h"
#include "core/base/prog.h"
#include "core/base/trace.h"
#include "core/async/message_hook.h"
#include "core/async/set_focus.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

spare_build_t* g_spare_build = nullptr;

namespace {

std::function<void(const wchar_t*)>& failure_notice() {
  static std::function<void(const wchar_t*)> notice = [](const wchar_t* key) { ::OutputDebugStringW(key); };
  return notice;
}

struct parked_t {
  std::exception_ptr exception;
  int wid = MAX_WINDOW;  // the window whose handler let it escape
};

parked_t& parked() {
  static parked_t p;  // UI thread only
  return p;
}

// The notice goes to the window the failure belongs to, not to the loop's own g_wid (the main loop's
// is MAX_WINDOW, which no window shows).
void notify_failure_in(int wid) {
  struct wid_restore_t {
    int saved = g_wid;
    ~wid_restore_t() { g_wid = saved; }
  } restore;
  g_wid = wid;
  failure_notice()(L"失敗しました");
}

void handle_message(MSG& msg) {
  int wid = g_wid;
  try {
    message_hook_mgr_t* hooks = message_hook_mgr_t::inst();
    hooks->dispatch(&msg);
    if (!hooks->handled) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (parked().exception) wid = parked().wid;
    rethrow_parked_exception();
  } catch (const cancel_t&) {
  } catch (...) {
    notify_failure_in(wid);
  }
}

// One build step when the queue is empty; frees the build once its window is a spare.
void step_spare_build_when_idle() {
  spare_build_t* build = g_spare_build;
  run_build_step(build);
  // A build taken over meanwhile (the main window's clone) belongs to its new owner.
  if (g_spare_build == build && (build->failed || build->complete())) {
    g_spare_build = nullptr;
    delete build;
  }
}

void WINAPI build_fiber_proc(void* param) {
  auto* build = static_cast<spare_build_t*>(param);
  try {
    build->build();
  } catch (...) {
    build->failed = true;
  }
  for (;;) ::SwitchToFiber(build->return_fiber);  // never resumed for work again
}

// A finished PROG step hands control back to the loop while a build runs on its fiber.
void yield_to_loop() {
  spare_build_t* build = g_spare_build;
  if (build && build->running) ::SwitchToFiber(build->return_fiber);
}

const bool yield_hook_installed = (g_prog_yield = yield_to_loop, true);

}  // namespace

void park_exception(std::exception_ptr e) {
  if (parked().exception) return;
  parked().exception = std::move(e);
  parked().wid = g_wid;
}

void rethrow_parked_exception() {
  if (std::exception_ptr e = std::exchange(parked().exception, nullptr)) std::rethrow_exception(e);
}

void set_loop_failure_notice(std::function<void(const wchar_t*)> notice) { failure_notice() = std::move(notice); }

void show_notice(const wchar_t* key) { failure_notice()(key); }

spare_build_t::spare_build_t() { fiber = ::CreateFiberEx(0, system_call_stack, 0, build_fiber_proc, this); }

spare_build_t::~spare_build_t() {
  if (fiber) ::DeleteFiber(fiber);
}

void run_build_step(spare_build_t* build) {
  TRACE(build->fiber != nullptr);
  thread_record_t& r = this_thread();
  auto saved = std::make_unique<fiber_context_t>();
  saved->save_from(r);
  build->context.load_into(r);
  bool converted = false;
  if (!::IsThreadAFiber()) {
    TRACE(::ConvertThreadToFiber(nullptr) != nullptr);
    converted = true;
  }
  build->return_fiber = ::GetCurrentFiber();
  build->running = true;
  ::SwitchToFiber(build->fiber);
  build->running = false;
  if (converted) ::ConvertFiberToThread();
  build->context.save_from(r);
  saved->load_into(r);
}

WPARAM message_loop() {
  TRACE_ENTER();
  MSG msg;
  for (;;) {
    if (g_spare_build) {
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        step_spare_build_when_idle();
        continue;
      }
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
      if (msg.message == WM_QUIT) return msg.wParam;
      handle_message(msg);
      continue;
    }
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) return msg.wParam;
    handle_message(msg);
  }
}

void message_loop(const std::function<bool()>& done) {
  TRACE_ENTER();
  constexpr UINT last_taken = 0xBFF0;
  static_assert(set_focus_t::focus_message > last_taken, "a nested loop must leave the deferred focus queued");
  MSG msg;
  for (;;) {
    if (g_spare_build) {
      if (!::PeekMessageW(&msg, nullptr, 0, last_taken, PM_NOREMOVE)) {
        step_spare_build_when_idle();
        continue;
      }
      ::PeekMessageW(&msg, nullptr, 0, last_taken, PM_REMOVE);
    } else if (::GetMessageW(&msg, nullptr, 0, last_taken) <= 0) {
      msg.message = WM_QUIT;
    }
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    handle_message(msg);
    if (done()) return;
  }
}

void message_loop_peek() {
  MSG msg;
  if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) handle_message(msg);
}

}  // namespace g_t
