// Transfers on the sandbox pipe. Request thread only.
#include "helpers/plugin_host/host_pipe.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/base/pipe_io.h"

namespace g_t {

void host_pipe_t::broken() {
  // The normal exit: the plug-in list is destroyed, which frees the plug-ins and ends the archive
  // helper program.
  std::exit(0);
}

bool host_pipe_t::read_some(void* bytes, size_t count) { return read_exact(pipe_, bytes, count); }

bool host_pipe_t::read_code(int32_t& code) { return read_some(&code, sizeof code); }

void host_pipe_t::read(void* bytes, size_t count) {
  if (!read_some(bytes, count)) broken();
}

int32_t host_pipe_t::read_i32() {
  int32_t v = 0;
  read(&v, sizeof v);
  return v;
}

HWND host_pipe_t::read_window() {
  // Window handles travel in 32 bits; they are sign-extended to the pointer's width.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(read_i32()));
}

// A count that no request can carry means the two ends are out of step: treat it as a broken pipe.
int32_t host_pipe_t::read_count(int32_t max) {
  int32_t n = read_i32();
  if (n < 0 || n > max) broken();
  return n;
}

std::string host_pipe_t::read_ansi(int32_t max, bool* too_long) {
  int32_t n = read_count(max_text > max ? max_text : max);
  if (too_long) *too_long = n > max;
  if (n > max) {
    skip(static_cast<size_t>(n));
    return {};
  }
  std::string text(static_cast<size_t>(n), '\0');
  read(text.data(), text.size());
  text.resize(std::strlen(text.c_str()));  // up to the first NUL, which the count includes
  return text;
}

std::wstring host_pipe_t::read_wide() {
  int32_t n = read_count(max_text);
  std::wstring text(static_cast<size_t>(n), L'\0');
  read(text.data(), text.size() * sizeof(wchar_t));
  text.resize(wcslen(text.c_str()));
  return text;
}

std::vector<uint8_t> host_pipe_t::read_block(bool& ok) {
  const size_t count = static_cast<size_t>(read_count(0x7FFFFFFF));
  // The block grows as its bytes arrive: a count is only a claim, so memory follows what was sent.
  constexpr size_t step = 1 << 20;
  std::vector<uint8_t> block;
  while (block.size() < count) {
    size_t have = block.size(), part = count - have < step ? count - have : step;
    try {
      block.resize(have + part);
    } catch (const std::bad_alloc&) {
      block = {};
      skip(count - have);  // keep the pipe in step for the next request
      ok = false;
      return {};
    }
    read(block.data() + have, part);
  }
  ok = true;
  return block;
}

void host_pipe_t::skip(size_t count) {
  uint8_t buffer[65536];
  while (count) {
    size_t part = count < sizeof buffer ? count : sizeof buffer;
    read(buffer, part);
    count -= part;
  }
}

void host_pipe_t::write(const void* bytes, size_t count) {
  if (!write_all(pipe_, bytes, count)) broken();
}

}  // namespace g_t
