// A program that makes named pipes before their rightful server can, for the tests of the programs that
// must not talk to it: it makes the first instance of every pipe named on its command line, sets a named
// event once it holds them all, waits for a client on the first, sends it a request and reads the reply.
// Main thread.
//
// Arguments: <event name> <request as hexadecimal bytes> <reply bytes> <pipe name>...
// Exit codes: 10 a client came but the reply did not (it left at once, or broke the pipe); 11 the whole
// reply came; 12 no client came within 30 s; 2 a pipe could not be made or the arguments are wrong.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int no_reply = 10, replied = 11, nobody_came = 12, bad_start = 2;

bool transfer(HANDLE pipe, bool writing, void* data, DWORD size) {
  auto* p = static_cast<char*>(data);
  while (size) {
    DWORD n = 0;
    const BOOL ok = writing ? ::WriteFile(pipe, p, size, &n, nullptr) : ::ReadFile(pipe, p, size, &n, nullptr);
    if (!ok || n == 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) return bad_start;
  std::vector<char> request;
  for (const wchar_t* h = argv[2]; h[0] && h[1]; h += 2) {
    const wchar_t pair[3] = {h[0], h[1], 0};
    request.push_back(static_cast<char>(std::wcstoul(pair, nullptr, 16)));
  }
  std::vector<char> reply(std::wcstoul(argv[3], nullptr, 10));
  std::vector<HANDLE> pipes;
  for (int i = 4; i < argc; ++i) {
    HANDLE pipe = ::CreateNamedPipeW(argv[i], PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE, 255,
                                     4096, 4096, 1000, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return bad_start;
    pipes.push_back(pipe);
  }
  if (HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1])) {
    ::SetEvent(held);
    ::CloseHandle(held);
  }
  // This thread bounds a client that never comes, or never answers and never leaves.
  HANDLE bound = ::CreateThread(nullptr, 0, [](void*) -> DWORD {
    ::Sleep(30000);
    ::ExitProcess(nobody_came);
  }, nullptr, 0, nullptr);
  if (bound) ::CloseHandle(bound);
  if (!::ConnectNamedPipe(pipes[0], nullptr)) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_NO_DATA) return no_reply;  // it came and left before the wait began
    if (err != ERROR_PIPE_CONNECTED) return nobody_came;
  }
  if (!transfer(pipes[0], true, request.data(), static_cast<DWORD>(request.size()))) return no_reply;
  if (!reply.empty() && !transfer(pipes[0], false, reply.data(), static_cast<DWORD>(reply.size()))) return no_reply;
  return replied;
}
