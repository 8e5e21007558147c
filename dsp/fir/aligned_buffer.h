// A growable 16-byte-aligned array of plain frames for the FIR buffers; used by one thread at a time.
#pragma once
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace g_t {

// The C runtime's malloc aligns to 8 bytes on 32-bit Windows, so paired-double frames get their own
// allocation. Grows only; contents are kept on growth and the new part is zeroed.
template <class T>
class aligned_buffer_t {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  aligned_buffer_t() = default;
  aligned_buffer_t(const aligned_buffer_t&) = delete;
  aligned_buffer_t& operator=(const aligned_buffer_t&) = delete;
  aligned_buffer_t(aligned_buffer_t&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), capacity_(std::exchange(o.capacity_, 0)) {}
  aligned_buffer_t& operator=(aligned_buffer_t&& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(capacity_, o.capacity_);
    return *this;
  }
  ~aligned_buffer_t() { _aligned_free(data_); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  int32_t capacity() const { return capacity_; }
  T& operator[](int32_t i) { return data_[i]; }
  const T& operator[](int32_t i) const { return data_[i]; }

  // Ensures room for at least n frames.
  void grow(int32_t n) {
    if (n <= capacity_) return;
    T* p = static_cast<T*>(_aligned_malloc(sizeof(T) * static_cast<size_t>(n), 16));
    if (!p) throw std::bad_alloc();
    if (capacity_ > 0) std::memcpy(p, data_, sizeof(T) * static_cast<size_t>(capacity_));
    std::memset(static_cast<void*>(p + capacity_), 0, sizeof(T) * static_cast<size_t>(n - capacity_));
    _aligned_free(data_);
    data_ = p;
    capacity_ = n;
  }
  // Zeroes the whole capacity.
  void clear() {
    if (capacity_ > 0) std::memset(static_cast<void*>(data_), 0, sizeof(T) * static_cast<size_t>(capacity_));
  }
  // Moves frames [n, n + count) to the front.
  void shift_left(int32_t n, int32_t count) {
    if (count > 0) std::memmove(data_, data_ + n, sizeof(T) * static_cast<size_t>(count));
  }

 private:
  T* data_ = nullptr;
  int32_t capacity_ = 0;
};

}  // namespace g_t
