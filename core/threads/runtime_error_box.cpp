// The "runtime error" message box and its replaceable sink; called on whichever thread caught the exception.
#include "core/threads/runtime_error_box.h"

#include <windows.h>

#include <atomic>

namespace g_t {
namespace {

void message_box(const char* what) { ::MessageBoxA(nullptr, what, "runtime error", MB_OK); }

std::atomic<runtime_error_box_t> current_box{message_box};

}  // namespace

void show_runtime_error(const char* what) { current_box.load()(what ? what : ""); }

runtime_error_box_t set_runtime_error_box(runtime_error_box_t box) {
  return current_box.exchange(box ? box : message_box);
}

}  // namespace g_t
