// The start of a playback process: only the started child gets the pipe, a child that ends or never
// connects fails the start, starts from several threads keep their children apart, a folder with a
// space runs no other program, a program that ends during a start leaves no child behind holding its
// output, and on a fiber the start waits on a pool thread. Test thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "core/async/a_sync.h"
#include "core/async/async_errors.h"
#include "core/async/message_loop.h"
#include "core/base/app_name.h"
#include "core/clients/player_protocol.h"
#include "tests/player/process_support.h"
#include "tests/support/scheduler_window.h"

namespace {

using namespace player_test;

bool pipe_listens(const stand_in_box_t& run) {
  g_t::file_handle_t h(::CreateFileW(run.options().pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
  return h.valid() || ::GetLastError() == ERROR_PIPE_BUSY;
}

TEST(player_process_start, a_child_that_ends_or_never_connects_fails_the_start) {
  struct row_t {
    const char* what;
    const char* script;
  };
  const row_t rows[] = {{"ends before connecting", "start exit:5\n"}, {"never connects", "start hang\n"}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    stand_in_box_t run("ps_fail", r.script);
    EXPECT_THROW(run.start(1), g_t::failed_t);
    const std::vector<DWORD> started = run.started();
    ASSERT_EQ(started.size(), 1u);
    // Nothing of it is left: no child, and no pipe waiting for one.
    EXPECT_TRUE(ended(open_process(started[0]), 0));
    EXPECT_FALSE(pipe_listens(run));
  }
}

TEST(player_process_start, a_stranger_that_connects_first_is_turned_away) {
  stand_in_box_t run("ps_stranger", "start sleep:300\n");
  const std::wstring pipe_name = run.options().pipe_name;
  std::atomic<bool> stop{false};
  HANDLE stranger = INVALID_HANDLE_VALUE;
  std::thread knocking([&] {
    while (!stop) {
      HANDLE h = ::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        stranger = h;
        return;
      }
      ::Sleep(1);
    }
  });
  process_ptr_t p = run.start();
  stop = true;
  knocking.join();
  ASSERT_NE(stranger, INVALID_HANDLE_VALUE) << "the stranger never got in first";
  g_t::handle_t stranger_end(stranger);
  // Nothing went to the stranger; the started child got the first request and answers.
  DWORD waiting = 0;
  ::PeekNamedPipe(stranger, nullptr, 0, nullptr, &waiting, nullptr);
  EXPECT_EQ(waiting, 0u);
  EXPECT_EQ(p->get_duration(), 0xFFFFFFFFu);
  const std::vector<uint32_t> codes = run.codes(p->process_id());
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), 32u);
}

TEST(player_process_start, clients_started_at_once_each_talk_to_their_own_child) {
  stand_in_box_t run("ps_many", "2 pid\n");
  constexpr int threads = 4, rounds = 2;
  std::vector<std::pair<DWORD, unsigned>> seen(threads * rounds);
  std::vector<std::thread> starters;
  for (int t = 0; t < threads; ++t) {
    starters.emplace_back([&, t] {
      for (int k = 0; k < rounds; ++k) {
        process_ptr_t p = run.start();
        seen[t * rounds + k] = {p->process_id(), p->get_position()};
      }
    });
  }
  for (std::thread& s : starters) s.join();
  std::set<DWORD> children;
  for (const auto& [child, answered_by] : seen) {
    EXPECT_EQ(answered_by, child);
    children.insert(child);
  }
  EXPECT_EQ(children.size(), seen.size());
}

TEST(player_process_start, a_program_folder_with_a_space_runs_no_other_program) {
  stand_in_box_t run("ps_space", "", L"my player");
  // Where an unquoted command line without the program's name would land first.
  ASSERT_TRUE(::CopyFileW((run.program_dir() + g_t::player_exe_name).c_str(), (run.box.dir() + L"my.exe").c_str(),
                          FALSE));
  g_t::test::write_file_bytes(run.box.dir() + L"player_script.txt", "");
  process_ptr_t p = run.start();
  EXPECT_EQ(p->get_duration(), 0xFFFFFFFFu);
  p->terminate();
  EXPECT_EQ(run.started().size(), 1u);
  WIN32_FIND_DATAW fd;
  HANDLE decoy_log = ::FindFirstFileW((run.box.dir() + L"player_log_*.txt").c_str(), &fd);
  EXPECT_EQ(decoy_log, INVALID_HANDLE_VALUE) << "the decoy ran";
  if (decoy_log != INVALID_HANDLE_VALUE) ::FindClose(decoy_log);
}

// Runs the thread's loop until `done` holds; false after 30 s.
bool run_loop_until(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
  bool late = false;
  g_t::message_loop([&] { return done() || (late = ::GetTickCount() - start > 30000); });
  ::KillTimer(nullptr, timer);
  return !late;
}

// The children of `parent` that run the playback program, as the system lists them.
std::vector<DWORD> stand_ins_of(DWORD parent) {
  std::vector<DWORD> ids;
  g_t::handle_t snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
    if (entry.th32ParentProcessID == parent && g_t::player_exe_name == std::wstring(entry.szExeFile))
      ids.push_back(entry.th32ProcessID);
  return ids;
}

TEST(player_process_start, a_program_that_ends_while_a_child_starts_leaves_none_holding_its_output) {
  // The probe starts children without a break (each ends before it connects) and ends as the main program
  // does after a while, mostly in the middle of a start. Its output, a file here, goes to its children too:
  // under Wine a child created as its parent ended could stay never running and hold it, as a test run's
  // output pipe was held until the run's time-out.
  stand_in_box_t run("ps_exit", "start exit:5\n");
  std::wstring folder = run.program_dir();
  folder.pop_back();  // a trailing backslash would take the closing quote
  const std::wstring exe = g_t::without_long_prefix(g_t::get_module_dir()) + L"player_exit_probe.exe";
  const std::wstring output = run.box.dir() + L"probe_output.txt";
  for (int ms : {150, 250, 350, 450, 550}) {
    SCOPED_TRACE(testing::Message() << "ended after " << ms << " ms");
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    g_t::file_handle_t file(::CreateFileW(output.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid());
    std::wstring line = L"\"" + exe + L"\" \"" + run.options().pipe_name + L"\" \"" + folder + L"\" " + std::to_wstring(ms);
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = file.get();
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    ::CloseHandle(pi.hThread);
    g_t::handle_t probe(pi.hProcess);
    file.reset();
    ASSERT_TRUE(ended(probe, 30000));
    // Nobody holds the output once it opens for this test alone.
    EXPECT_TRUE(g_t::test::wait_until(10000, [&] {
      return g_t::file_handle_t(::CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
          .valid();
    })) << "a child holds the output";
    for (DWORD id : stand_ins_of(pi.dwProcessId))
      ::TerminateProcess(g_t::handle_t(::OpenProcess(PROCESS_TERMINATE, FALSE, id)).get(), 99);
  }
}

TEST(player_process_start, on_a_fiber_the_start_and_the_exchanges_wait_on_pool_threads) {
  g_t::test::scheduler_window_t scheduler(L"player_process_test_scheduler");
  // The child connects only once the test thread is free again; its stream list breaks off.
  stand_in_box_t run("ps_fiber", "start wait_go\n5 u32:2 fill:4152:0x41 exit:9\n");
  g_t::handle_t go(::CreateEventW(nullptr, TRUE, FALSE, (L"Local\\" + run.box.app_name() + L"_go").c_str()));
  bool started = false, failed = false, done = false;
  g_t::a_sync(1, false) << [&] {
    try {
      process_ptr_t p(new process_t(run.options(5)));
      started = true;
      std::vector<g_t::player_source_stream_t*> streams;
      try {
        p->get_source_streams_async(&streams);
      } catch (const g_t::failed_t&) {
        failed = streams.empty();
      }
    } catch (const g_t::failed_t&) {
    }
    done = true;
  };
  EXPECT_FALSE(started);  // the operation waits for its start; the test thread runs on
  ::SetEvent(go.get());
  ASSERT_TRUE(run_loop_until([&] { return done; }));
  EXPECT_TRUE(started);
  EXPECT_TRUE(failed);
}

}  // namespace
