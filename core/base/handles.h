// Owning wrappers for kernel handles, files, windows and GDI objects: movable, not copyable.
#pragma once
#include <windows.h>

#include <utility>

namespace g_t {

template <class Traits>
class unique_handle_t {
 public:
  using value_type = typename Traits::value_type;

  unique_handle_t() = default;
  explicit unique_handle_t(value_type h) : h_(h) {}
  unique_handle_t(unique_handle_t&& o) noexcept : h_(o.release()) {}
  unique_handle_t& operator=(unique_handle_t&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  unique_handle_t(const unique_handle_t&) = delete;
  unique_handle_t& operator=(const unique_handle_t&) = delete;
  ~unique_handle_t() { reset(); }

  // Closes what is held and takes `h`; the caller's GetLastError survives the close.
  bool reset(value_type h = Traits::invalid()) {
    if (h_ != Traits::invalid()) {
      DWORD err = ::GetLastError();
      Traits::close(h_);
      ::SetLastError(err);
    }
    h_ = h;
    return valid();
  }
  value_type release() { return std::exchange(h_, Traits::invalid()); }
  value_type get() const { return h_; }
  bool valid() const { return h_ != Traits::invalid(); }
  explicit operator bool() const { return valid(); }

 private:
  value_type h_ = Traits::invalid();
};

struct kernel_handle_traits_t {
  using value_type = HANDLE;
  static HANDLE invalid() { return nullptr; }
  static void close(HANDLE h) { ::CloseHandle(h); }
};
struct file_handle_traits_t {
  using value_type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { ::CloseHandle(h); }
};
struct window_handle_traits_t {
  using value_type = HWND;
  static HWND invalid() { return nullptr; }
  static void close(HWND h) { ::DestroyWindow(h); }
};
template <class T>
struct gdi_handle_traits_t {
  using value_type = T;
  static T invalid() { return nullptr; }
  static void close(T h) { ::DeleteObject(h); }
};

using handle_t = unique_handle_t<kernel_handle_traits_t>;     // events, threads, processes, mutexes, pipes
using file_handle_t = unique_handle_t<file_handle_traits_t>;  // CreateFile results
using window_t = unique_handle_t<window_handle_traits_t>;
using font_handle_t = unique_handle_t<gdi_handle_traits_t<HFONT>>;
using bitmap_handle_t = unique_handle_t<gdi_handle_traits_t<HBITMAP>>;

// Deleter of owned window handles for standard smart pointers.
struct hwnd_deleter_t {
  using pointer = HWND;
  void operator()(HWND h) const {
    if (h) ::DestroyWindow(h);
  }
};

}  // namespace g_t
