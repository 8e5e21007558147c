// A wide string with a 127-character inline buffer, for paths and names. Any thread; not shared.
#pragma once
#include <cstddef>

namespace g_t {

class path_wstring_t {
 public:
  static constexpr size_t inline_capacity = 127;

  path_wstring_t();
  path_wstring_t(const wchar_t* s);
  path_wstring_t(const wchar_t* s, size_t n);
  path_wstring_t(const path_wstring_t& o);
  path_wstring_t& operator=(const path_wstring_t& o);
  ~path_wstring_t();

  void assign(const wchar_t* s);
  void assign(const wchar_t* s, size_t n);
  void append(const wchar_t* s);
  void append(const wchar_t* s, size_t n);
  void clear();

  const wchar_t* c_str() const { return ptr; }
  size_t size() const { return length; }
  bool is_inline() const { return ptr == buffer; }

  wchar_t* ptr;
  size_t capacity;
  size_t length;

 private:
  void take_block(size_t n);  // a heap block for exactly n characters (old contents not kept)
  void release_block();
  wchar_t buffer[inline_capacity + 1];
};

}  // namespace g_t
