// Transfers on the player pipe. Main thread.
#include "playback/player/player_pipe.h"

#include <cwchar>

#include "core/base/pipe_io.h"
#include "core/clients/player_protocol.h"
#include "playback/player/player_process.h"

namespace g_t {

void player_pipe_t::broken() { shut_down_and_exit(); }

bool player_pipe_t::read_some(void* bytes, size_t count) { return read_exact(pipe_, bytes, count); }

bool player_pipe_t::read_code(uint32_t& code) { return read_some(&code, sizeof code); }

void player_pipe_t::read(void* bytes, size_t count) {
  if (!read_some(bytes, count)) broken();
}

uint32_t player_pipe_t::read_u32() {
  uint32_t v = 0;
  read(&v, sizeof v);
  return v;
}

HWND player_pipe_t::read_window() {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(read_i32()));
}

std::wstring player_pipe_t::read_path() {
  const uint32_t n = read_u32();
  if (n > player_max_path) broken();  // no path is that long: the two ends are out of step
  std::wstring path(size_t(n) + 1, L'\0');
  read(path.data(), path.size() * sizeof(wchar_t));
  path.resize(wcslen(path.c_str()));
  return path;
}

std::wstring player_pipe_t::read_name() {
  const uint32_t n = read_u32();
  if (n > player_max_filter_name) broken();
  std::wstring name(n, L'\0');
  read(name.data(), name.size() * sizeof(wchar_t));
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

std::vector<uint8_t> player_pipe_t::read_block(uint32_t max) {
  const uint32_t n = read_u32();
  if (n > max) broken();
  std::vector<uint8_t> block(n);
  read(block.data(), block.size());
  return block;
}

void player_pipe_t::write(const void* bytes, size_t count) {
  if (!write_all(pipe_, bytes, count)) broken();
}

void player_pipe_t::write_text(const std::wstring& text) {
  const uint32_t n = static_cast<uint32_t>(text.size() + 1);
  write_u32(n);
  write(text.c_str(), size_t(n) * sizeof(wchar_t));
}

}  // namespace g_t
