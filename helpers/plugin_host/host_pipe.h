// The host's end of the sandbox pipe: whole reads and writes, counted fields with bounds. A transfer
// that comes up short means the main program has gone: the host then ends (normal exit, code 0).
// Request thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace g_t {

class host_pipe_t {
 public:
  // Longest counted text a request may carry (ANSI bytes or UTF-16 units, NUL included).
  static constexpr int32_t max_text = 65536;
  // Most names a set_priority request may carry.
  static constexpr int32_t max_names = 65536;

  explicit host_pipe_t(HANDLE pipe) : pipe_(pipe) {}

  // The next command code; false when the pipe has ended.
  bool read_code(int32_t& code);

  void read(void* bytes, size_t count);
  int32_t read_i32();
  HWND read_window();
  // A counted ANSI text (i32 byte count with the NUL, then the bytes), at most `max` bytes. A longer
  // one is read and dropped: `too_long` is set and the result is empty.
  std::string read_ansi(int32_t max = max_text, bool* too_long = nullptr);
  // A counted UTF-16 text (i32 unit count with the NUL, then the units).
  std::wstring read_wide();
  // A data block: i32 byte count, then the bytes, taken as they arrive (memory follows the bytes
  // sent, not the count). When no block of that size can be had the bytes are read and dropped and
  // `ok` is false.
  std::vector<uint8_t> read_block(bool& ok);
  // Drops `count` bytes.
  void skip(size_t count);

  void write(const void* bytes, size_t count);
  void write_i32(int32_t value) { write(&value, sizeof value); }

  [[noreturn]] static void broken();

 private:
  bool read_some(void* bytes, size_t count);
  int32_t read_count(int32_t max);

  HANDLE pipe_;
};

}  // namespace g_t
