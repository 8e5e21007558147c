// Up to 16 actions run in order of addition at scope exit; used to release what a function acquired.
#pragma once
#include <windows.h>

#include <functional>
#include <utility>

#include "core/base/trace.h"

namespace g_t {

class defer_list_t {
 public:
  static constexpr int capacity = 16;

  defer_list_t() = default;
  defer_list_t(const defer_list_t&) = delete;
  defer_list_t& operator=(const defer_list_t&) = delete;
  ~defer_list_t() {
    for (int i = 0; i < count_; ++i) actions_[i]();
  }

  // More than 16 actions is a fault of the caller: fatal, so nothing is overwritten or lost silently.
  void add(std::function<void()> action) {
    TRACE(count_ < capacity);
    actions_[count_++] = std::move(action);
  }
  int size() const { return count_; }

 private:
  std::function<void()> actions_[capacity];
  int count_ = 0;
};

// Releases a window's device context when the scope ends.
class dc_holder_t {
 public:
  dc_holder_t(HWND window, HDC dc) : window_(window), dc_(dc) {}
  explicit dc_holder_t(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~dc_holder_t() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  dc_holder_t(const dc_holder_t&) = delete;
  dc_holder_t& operator=(const dc_holder_t&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace g_t
