// The playback process's end of the player pipe: every field read whole, counts checked against what a
// request can carry. A transfer that comes up short, or a count out of step with the protocol, is a
// broken pipe: the process shuts down (exit code 0). Main thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace g_t {

class player_pipe_t {
 public:
  explicit player_pipe_t(HANDLE pipe) : pipe_(pipe) {}

  // The next command code; false when the pipe has ended.
  bool read_code(uint32_t& code);

  void read(void* bytes, size_t count);
  uint32_t read_u32();
  int32_t read_i32() { return static_cast<int32_t>(read_u32()); }
  // A window handle: 32 bits on the wire, sign-extended to the pointer's width.
  HWND read_window();
  // A path: u32 n (characters without the NUL), then n + 1 units.
  std::wstring read_path();
  // A name of command 28: u32 n (units with the NUL), then n units; the text up to its first NUL.
  std::wstring read_name();
  // u32 byte count and the bytes, at most `max` of them.
  std::vector<uint8_t> read_block(uint32_t max);

  void write(const void* bytes, size_t count);
  void write_u32(uint32_t value) { write(&value, sizeof value); }
  // A reply text: u32 n (units with the NUL), then n units.
  void write_text(const std::wstring& text);

  [[noreturn]] static void broken();

 private:
  bool read_some(void* bytes, size_t count);
  HANDLE pipe_;
};

}  // namespace g_t
