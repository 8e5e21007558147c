// How long the real main program's window stops answering while its player view starts an item, hands
// over to a prepared next item (on a "Wasapi: " output), stops at the end of its list, loses its playback
// process to a kill, and ends a playback process that ignores command 14 (the scripted stand-in in the
// playback program's place). A probe thread sends the main window WM_NULL every 10 ms; the longest wait
// for an answer in each case is printed in ms. Main thread and the probe thread.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "core/base/app_name.h"
#include "core/clients/player_protocol.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::wait_until;

enum case_t { no_case = -1, start_case, hand_over_case, stop_case, killed_case, ignored_14_case, case_count };
const char* const case_names[case_count] = {"start", "hand-over", "stop at the list's end", "killed child",
                                            "child ignoring 14"};

// The ids of the running playback processes (any folder: the benchmark runs alone).
std::vector<DWORD> playback_processes() {
  std::vector<DWORD> ids;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (::lstrcmpiW(entry.szExeFile, g_t::player_exe_name) == 0) ids.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return ids;
}

// Times the window's answers and keeps the longest per case.
class probe_t {
 public:
  explicit probe_t(HWND window)
      : thread_([this, window] {
          while (!stop_) {
            const int c = current;
            const double t0 = now_seconds();
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
            const double ms = (now_seconds() - t0) * 1000;
            if (c >= 0 && ms > longest[c]) longest[c] = ms;
            ::Sleep(10);
          }
        }) {}
  ~probe_t() {
    stop_ = true;
    thread_.join();
  }
  std::atomic<int> current{no_case};
  std::atomic<double> longest[case_count] = {};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void write(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  g_t::test::write_file_bytes(path, std::string(bytes.begin(), bytes.end()));
}

// Hands paths to the running program as a second start with /p does.
bool forward(const std::wstring& program, const std::wstring& paths) {
  g_t::test::process_t second;
  return second.start(program, L"\"" + program + L"\" /p " + paths) && second.wait(30000);
}

}  // namespace

int wmain() {
  g_t::test::sandbox_t box("pstall");
  const std::wstring program = box.install_main_program();
  box.install(g_t::player_exe_name);
  box.install(g_t::renderer_exe_name);
  box.make_user_dir();
  const std::wstring config = box.user_dir() + L"config.ini";
  ::WritePrivateProfileStringW(L"application", L"ver", L"2", config.c_str());
  ::WritePrivateProfileStringW(L"player", L"player_audio_output", L"Wasapi: velkin_stereo", config.c_str());
  ::WritePrivateProfileStringW(L"player", L"player_timeout", L"5", config.c_str());
  const std::wstring first = box.dir() + L"first.wav", second = box.dir() + L"second.wav", long_item = box.dir() + L"long.wav";
  write(first, playback_test::test_tone_wav(4.0));
  write(second, playback_test::test_tone_wav(2.0));
  write(long_item, playback_test::test_tone_wav(30.0));

  g_t::test::process_t main_program;
  if (!main_program.start(program)) return std::printf("the main program did not start\n"), 1;
  HWND window = nullptr;
  if (!wait_until(30000,
                  [&] { return (window = g_t::test::visible_window_of(main_program.id(), L"main_window_t")) != nullptr; }))
    return std::printf("no main window\n"), 1;
  ::Sleep(2000);  // the first spare window is built
  probe_t probe(window);
  const auto settle = [](DWORD ms) { ::Sleep(ms); };

  // A start: until the first item's process plays; the hand-over: from the first process's end; the stop:
  // from the second's end.
  probe.current = start_case;
  forward(program, L"\"" + first + L"\" \"" + second + L"\"");
  std::vector<DWORD> started;
  wait_until(20000, [&] { return !(started = playback_processes()).empty(); });
  settle(1500);
  wait_until(20000, [&] { return playback_processes().size() >= 2; });  // the second item is prepared
  const DWORD first_id = started.empty() ? 0 : started.front();
  wait_until(20000, [&] {
    const std::vector<DWORD> now = playback_processes();
    return std::find(now.begin(), now.end(), first_id) == now.end();
  });
  probe.current = hand_over_case;
  settle(1000);
  wait_until(20000, [&] { return playback_processes().empty(); });
  probe.current = stop_case;
  settle(1500);

  // A killed child: the next poll stops its item.
  probe.current = no_case;
  forward(program, L"\"" + long_item + L"\"");
  wait_until(20000, [&] { return !playback_processes().empty(); });
  settle(2000);
  probe.current = killed_case;
  for (DWORD id : playback_processes()) {
    HANDLE p = ::OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (p) ::TerminateProcess(p, 1), ::CloseHandle(p);
  }
  settle(2000);

  // A child that ignores command 14: a fresh start sends it to the old child and waits for its end.
  probe.current = no_case;
  ::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + L"player_stand_in.exe").c_str(), (box.dir() + g_t::player_exe_name).c_str(), FALSE);
  g_t::test::write_file_bytes(box.dir() + L"player_script.txt", "2 u32:10\n3 u32:600\n4 u32:2\n14 hang\n");
  forward(program, L"\"" + long_item + L"\"");
  settle(2000);
  probe.current = ignored_14_case;
  forward(program, L"\"" + first + L"\"");
  settle(7000);
  probe.current = no_case;

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  main_program.wait(30000);
  for (DWORD id : playback_processes()) {
    HANDLE p = ::OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (p) ::TerminateProcess(p, 1), ::CloseHandle(p);
  }
  std::printf("longest wait for the main window's answer, ms (probe every 10 ms):\n");
  for (int c = 0; c < case_count; ++c) std::printf("  %-24s %8.1f\n", case_names[c], probe.longest[c].load());
  return 0;
}
