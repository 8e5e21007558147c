// The one COM smart pointer: nobody calls Release by hand.
#pragma once
#include <unknwn.h>

#include <utility>

namespace g_t {

template <class T>
class com_ptr_t {
 public:
  com_ptr_t() = default;
  com_ptr_t(T* p) : p_(p) {  // takes a new reference
    if (p_) p_->AddRef();
  }
  com_ptr_t(const com_ptr_t& o) : com_ptr_t(o.p_) {}
  com_ptr_t(com_ptr_t&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  com_ptr_t& operator=(com_ptr_t o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~com_ptr_t() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Adopts a reference the caller already owns.
  void attach(T* p) {
    reset();
    p_ = p;
  }
  T* detach() { return std::exchange(p_, nullptr); }
  // Out-parameter access: releases what was held first.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  template <class U>
  HRESULT query(com_ptr_t<U>& out) const {
    return p_ ? p_->QueryInterface(__uuidof(U), out.put_void()) : E_POINTER;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace g_t
