// Stands in, for a hostile-input run, for a program the main program starts and talks to over a pipe:
// installed under that program's name in a sandbox, it connects to the pipe named by the suffix in
// "peer_pipe.txt" beside it, writes the bytes of "replies.bin" (the replies, hostile or not, to every
// request the client will make) and then reads and drops requests until the pipe ends or none has come
// for a while, so that a client waiting for more than it was given sees its peer end. With "peer_role.txt"
// saying "renderer" beside it, it plays the WASAPI renderer's part instead (renderer_peer.cpp). Main thread,
// and in the renderer's part the channel's threads.
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "tools/fuzz/renderer_peer.h"

namespace {

// How long the peer waits for a request before it ends.
constexpr DWORD idle_ms = 300;

std::vector<char> read_beside(const wchar_t* name) {
  const std::wstring path = g_t::without_long_prefix(g_t::get_module_dir()) + name;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<char> bytes;
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) bytes.insert(bytes.end(), buffer, buffer + n);
  ::CloseHandle(f);
  return bytes;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<char> role = read_beside(L"peer_role.txt");
  if (std::string(role.begin(), role.end()) == "renderer") {
    const std::vector<char> input = read_beside(L"replies.bin");
    g_t::fuzz::run_renderer_peer(std::vector<uint8_t>(input.begin(), input.end()));
  }
  const std::vector<char> suffix_bytes = read_beside(L"peer_pipe.txt");
  const std::wstring suffix(suffix_bytes.begin(), suffix_bytes.end());
  const std::vector<char> replies = read_beside(L"replies.bin");
  HANDLE pipe = ::CreateFileW(g_t::make_pipe_name(suffix.c_str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 3;
  DWORD n = 0;
  if (!replies.empty() && !::WriteFile(pipe, replies.data(), static_cast<DWORD>(replies.size()), &n, nullptr)) return 0;
  for (ULONGLONG last = ::GetTickCount64(); ::GetTickCount64() - last < idle_ms;) {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) break;  // the client closed its end
    if (!waiting) {
      ::Sleep(5);
      continue;
    }
    char buffer[65536];
    if (!::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr)) break;
    last = ::GetTickCount64();
  }
  ::CloseHandle(pipe);
  return 0;
}
