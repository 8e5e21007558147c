// The child processes' shared frame: liveness probe, watchdog, pooled threads, shutdown once, quiet
// crashes and the short fatal record (the last three in a probe process of their own), and how the
// playback program and the plug-in host open their pipe.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <regex>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "core/child/child_process.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using namespace g_t::test;

// The process id keeps test programs running side by side apart, and the counter keeps calls
// within one apart: in process 1234 the first call with L"t" gives "vt_alive_t_1234_0". The
// counter is a plain static, so call this from one thread at a time.
std::wstring unique_name(const wchar_t* label) {
  static int n = 0;
  return std::wstring(L"vt_alive_") + label + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
         std::to_wstring(n++);
}

// Opens the mutex but never creates it, so looking cannot bring the name into being. The handle
// closes on return and does not keep the mutex alive. Any failure to open counts as absent.
bool mutex_exists(const std::wstring& name) {
  g_t::handle_t m(::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
  return m.valid();
}

TEST(is_app_alive, finds_the_main_program_by_its_window_or_its_mutex) {
  struct case_t {
    const char* what;
    bool window, right_title, mutex;
    bool alive;
  };
  const case_t cases[] = {
      {"nothing", false, false, false, false},
      {"application window", true, true, false, true},
      {"window of the class with another title", true, false, false, false},
      {"mutex", false, false, true, true},
      {"both", true, true, true, true},
  };
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  for (const case_t& c : cases) {
    std::wstring name = unique_name(L"t");
    // The probe is given the bare name alone, so these suffixes, and the title's below, have to
    // match the ones it builds for itself.
    std::wstring cls = name + L"_app_window_t", mutex_name = L"Global\\" + name + L"_mutex";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = inst;
    wc.lpszClassName = cls.c_str();
    ASSERT_TRUE(::RegisterClassW(&wc));
    g_t::window_t window;
    // The window is created without WS_VISIBLE, so the probe has to find it although it is never
    // shown. The class is registered in every case, with or without a window.
    if (c.window)
      window.reset(::CreateWindowExW(0, cls.c_str(), (name + (c.right_title ? L"_app_window" : L"_other")).c_str(),
                                     WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, inst, nullptr));
    g_t::handle_t mutex;
    if (c.mutex) mutex.reset(::CreateMutexW(nullptr, TRUE, mutex_name.c_str()));
    EXPECT_EQ(g_t::is_app_alive(name.c_str()), c.alive) << c.what;
    // A probe while the main program is gone must leave the name free for its next start.
    if (!c.mutex) {
      EXPECT_FALSE(mutex_exists(mutex_name)) << c.what;
    }
    // The window goes first because a class cannot be unregistered while a window of it exists.
    window.reset();
    ::UnregisterClassW(cls.c_str(), inst);
  }
}

// One thread probes 3000 times while this one keeps trying to open the mutex. Nobody here creates
// it, so a single sighting means that a probe did, if only for an instant.
TEST(is_app_alive, a_probe_while_the_main_program_is_gone_never_brings_its_mutex_into_being) {
  std::wstring name = unique_name(L"race");
  std::wstring mutex_name = L"Global\\" + name + L"_mutex";
  // True before the thread exists, so the loop below cannot end just because the thread has not
  // started yet.
  std::atomic<bool> probing{true};
  // The thread borrows the name and the flag by pointer. Both live on this stack, which is why the
  // test waits for the thread to end before it returns.
  g_t::handle_t prober(::CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* args = static_cast<std::pair<std::wstring*, std::atomic<bool>*>*>(p);
        for (int i = 0; i < 3000; ++i) g_t::is_app_alive(args->first->c_str());
        *args->second = false;
        return 0;
      },
      new std::pair<std::wstring*, std::atomic<bool>*>(&name, &probing), 0, nullptr));
  // A main program starting now would take an existing mutex for a running first instance.
  int looks = 0, seen = 0;
  while (probing) {
    ++looks;
    if (mutex_exists(mutex_name)) ++seen;
  }
  ::WaitForSingleObject(prober.get(), INFINITE);
  // Without a single look, a count of zero sightings would prove nothing.
  EXPECT_GT(looks, 0);
  EXPECT_EQ(seen, 0);
}

TEST(watchdog, a_request_is_late_only_from_1_ms_past_its_deadline_across_the_wrap) {
  struct case_t {
    uint32_t deadline, now;
    bool past;
  };
  // The rows agree with reading now - deadline as a signed 32-bit number and asking whether it is
  // above zero. Deadline 0xFFFFFFF0 at time 5 gives 21, so it is past; deadline 5 at time
  // 0xFFFFFFF0 gives -21, so it is not. The reach is half the range: a difference of 0x7FFFFFFF is
  // still late, 0x80000000 already counts as ahead.
  const case_t cases[] = {
      {1000, 999, false},        {1000, 1000, false},          {1000, 1001, true},
      {5, 0xFFFFFFF0u, false},   {0xFFFFFFF0u, 5, true},       {0, 0x7FFFFFFFu, true},
      {0, 0x80000000u, false},   {0xFFFFFFFFu, 0, true},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::watchdog_t::is_past(c.deadline, c.now), c.past) << c.deadline << " " << c.now;
}

// A watchdog whose expiry is counted instead of ending the process; never destroyed, like the real one.
struct counted_watchdog_t {
  // Atomic because the expiry arrives on another thread while the test thread is blocked waiting
  // for the event.
  std::atomic<int> expired{0};
  g_t::handle_t event{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  // Declared last on purpose: members are initialised in order, and the callback uses both the
  // counter and the event.
  g_t::watchdog_t* dog = new g_t::watchdog_t([this] {
    ++expired;
    ::SetEvent(event.get());
  });
};

TEST(watchdog, reports_a_late_request_once_and_leaves_finished_ones_alone) {
  // Static because the callback keeps a pointer to this object and the watchdog is never deleted,
  // so it may outlive the test's body.
  static counted_watchdog_t w;
  // Requests of 60 s cannot run out within the 10 s wait below, so the one of 50 ms is the only
  // one that may expire.
  int32_t quick = w.dog->arm(60000);
  w.dog->finish(quick);
  int32_t old = w.dog->arm(60000);
  w.dog->arm(50);
  w.dog->finish(old);  // finishing an older request must not disarm the newer one
  ASSERT_EQ(::WaitForSingleObject(w.event.get(), 10000), WAIT_OBJECT_0);
  ::Sleep(3 * g_t::watchdog_t::poll_ms);
  // The late request is still unfinished during these three poll periods. A watchdog that reported
  // it at each poll would have counted past 1 by now.
  EXPECT_EQ(w.expired, 1);
}

// Three jobs in a row: the second starts when the first's thread is idle, the third while the
// second is held on its thread by the release event. Comparing the thread ids then shows reuse and
// growth.
TEST(pool_run, reuses_an_idle_thread_and_adds_one_while_all_are_busy) {
  DWORD first = 0, second = 0, third = 0;
  HRESULT com = E_FAIL;
  // Resets itself after each successful wait, so the same event can announce all three jobs in
  // turn.
  g_t::handle_t done(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  g_t::handle_t release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  g_t::pool_run([&] {
    first = ::GetCurrentThreadId();
    com = ::CoInitialize(nullptr);  // S_FALSE: the pooled thread is initialised already
    // SUCCEEDED also holds for S_FALSE, and such a call has to be balanced by CoUninitialize just
    // like S_OK. Otherwise the pooled thread would keep one initialisation too many.
    if (SUCCEEDED(com)) ::CoUninitialize();
    ::SetEvent(done.get());
  });
  ASSERT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
  // The worker counts itself idle just after the function returns.
  ::Sleep(100);
  g_t::pool_run([&] {
    second = ::GetCurrentThreadId();
    ::SetEvent(done.get());
    ::WaitForSingleObject(release.get(), INFINITE);
  });
  ASSERT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
  // The second job is still waiting for the release event here. If the pool queued this job behind
  // it instead of adding a thread, the wait below would time out.
  g_t::pool_run([&] {
    third = ::GetCurrentThreadId();
    ::SetEvent(done.get());
  });
  ASSERT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
  ::SetEvent(release.get());
  EXPECT_EQ(com, S_FALSE);
  EXPECT_EQ(second, first);
  EXPECT_NE(third, second);
  // The pool must not run a job on the caller's own thread either.
  EXPECT_NE(third, ::GetCurrentThreadId());
}

TEST(quiet_crash, covers_the_crash_codes_of_a_broken_plug_in_and_nothing_else) {
  for (DWORD code : {0x80000002u, 0xC0000005u, 0xC0000006u, 0xC000001Du, 0xC0000025u, 0xC0000026u, 0xC000008Cu,
                     0xC0000094u, 0xC0000096u})
    EXPECT_TRUE(g_t::is_quiet_crash_code(code)) << std::hex << code;
  // 0x80000003 lies right beside the accepted 0x80000002, and 0xC00000FD shares its upper digits
  // with most accepted codes. A test by range or by leading digits would therefore fail here.
  for (DWORD code : {0x80000003u, 0xC00000FDu, 0xE06D7363u, 0u}) EXPECT_FALSE(g_t::is_quiet_crash_code(code)) << std::hex << code;
}

TEST(child_fatal, the_record_is_the_date_and_the_text_with_two_line_ends) {
  SYSTEMTIME t = {};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 0;
  // Numbers are written without leading zeros: minute 5 and second 0 come out as "9:5:0".
  EXPECT_EQ(g_t::format_child_error(t, "void f():\r\nSUCCEEDED ( x )"), "2024/3/7 9:5:0\r\nvoid f():\r\nSUCCEEDED ( x )\r\n\r\n");
}

// The sandbox is declared before the process, so the process object is destroyed first, while the
// directory it ran in still exists.
struct probe_run_t {
  sandbox_t box;
  process_t probe;
  explicit probe_run_t(const char* label) : box(label) {}
  // Returns nothing because ASSERT_TRUE needs a void function. A failed start therefore ends just
  // this method, and the caller notices it at its own wait.
  void start(const wchar_t* mode) {
    box.make_user_dir();
    std::wstring exe = box.install(L"child_probe.exe");
    // The command line repeats the quoted program path so that the mode arrives as the first
    // argument after it.
    ASSERT_TRUE(probe.start(exe, L"\"" + exe + L"\" " + mode));
  }
  std::string log() const { return read_file_bytes(box.dir() + L"child_probe.log"); }
};

TEST(child_fatal, a_failed_check_writes_the_short_record_and_aborts_without_the_error_window) {
  probe_run_t run("cp_fatal");
  run.start(L"fatal");
  DWORD code = 0;
  ASSERT_TRUE(run.probe.wait(30000, &code));
  EXPECT_EQ(code, 3u);  // the runtime's abort
  EXPECT_EQ(wait_for_window(L"trace_abort", nullptr, 0, run.probe.id()), nullptr);
  std::string record = read_file_bytes(run.box.user_dir() + L"error.log");
  // regex_match has to cover the whole file, so a second record or stray text around this one
  // fails too. The braces and brackets are escaped to be taken literally.
  EXPECT_TRUE(std::regex_match(record, std::regex("\\d+/\\d+/\\d+ \\d+:\\d+:\\d+\r\n"
                                                  "void \\{anonymous\\}::failing_check\\(\\):\r\nnever\\(\\)\r\n\r\n")))
      << record;
  EXPECT_EQ(run.log(), "");
}

TEST(quiet_crash, a_crash_ends_the_process_without_the_system_report) {
  probe_run_t run("cp_crash");
  run.start(L"crash");
  DWORD code = 0;
  ASSERT_TRUE(run.probe.wait(30000, &code));
  // The exit code is the crash code itself: the exception ended the process, not an orderly exit.
  EXPECT_EQ(code, 0xC0000005u);
  EXPECT_EQ(run.log(), "");
  // A crash leaves no fatal record; that belongs to failed checks alone.
  EXPECT_EQ(read_file_bytes(run.box.user_dir() + L"error.log"), "");
}

TEST(begin_shutdown, two_causes_at_once_shut_down_once_and_the_kill_timer_ends_a_stuck_shutdown) {
  probe_run_t run("cp_shut");
  run.start(L"shutdown");
  // Starts at 99 so that a code that was never filled in cannot pass for a clean exit.
  DWORD code = 99;
  ASSERT_TRUE(run.probe.wait(60000, &code));
  EXPECT_EQ(code, 0u);
  std::string log = run.log();
  // Counts occurrences by searching again from one character past the last hit, so repeated lines
  // are each counted.
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("first caller shuts down\r\n"), 1u) << log;
  EXPECT_EQ(count("later caller returned\r\n"), 1u) << log;
  // Together with exit code 0 this shows that the process was ended from within its shutdown and
  // not by main returning. The text has no line end, so a longer line that starts this way would
  // count as well.
  EXPECT_EQ(count("returned from main"), 0u) << log;
}

// The playback program and the plug-in host started while a stranger holds the one listening instance
// of their pipe, as when another program got in first and the main program is turning it away: each
// waits, connects once the instance listens again, and answers.
TEST(main_pipe, a_child_waits_a_moment_while_a_stranger_holds_its_pipe) {
  struct case_t {
    const wchar_t* program;
    const wchar_t* suffix;
    // Sent as raw 32-bit words: three words make a message of 12 bytes.
    std::vector<uint32_t> request;
    uint32_t reply;
  } cases[] = {
      {L"velkin_player_player.exe", L"_player", {32, 10000, 3}, 0xFFFFFFFFu},  // its time-out, then the duration
      {L"velkin_player_susie_host.exe", L"_sandbox", {1}, 0},                 // ping
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::string(c.program, c.program + wcslen(c.program)));
    sandbox_t box("cp_pipe");
    box.make_user_dir();
    const std::wstring exe = box.install(c.program);
    // The test stands in for the main program by holding its mutex, so that the child's liveness
    // probe finds it alive.
    g_t::handle_t app_mutex(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
    const std::wstring name = L"\\\\.\\pipe\\" + box.app_name() + c.suffix;
    // Just one instance is created, though 255 are allowed, so a single client is enough to make
    // the pipe busy. Overlapped mode lets the connection and the transfers below have time limits.
    g_t::file_handle_t server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE,
                                                 255, 4096, 4096, 1000, nullptr));
    ASSERT_TRUE(server.valid());
    g_t::handle_t event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // A client can open an instance as soon as it exists, before ConnectNamedPipe is called. From
    // here on the child finds no free instance.
    g_t::file_handle_t stranger(
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(stranger.valid());

    process_t child;
    ASSERT_TRUE(child.start(exe));
    ::Sleep(1000);  // a main program that is slow to turn the stranger away
    EXPECT_FALSE(child.wait(0)) << "the child gave up at once";
    ::DisconnectNamedPipe(server.get());
    // The server end was disconnected first. Until that is done ConnectNamedPipe would fail on
    // this instance instead of listening for the next client.
    stranger.reset();
    OVERLAPPED ov = {};
    ov.hEvent = event.get();
    // With an overlapped pipe a zero return is the normal case, and the error tells a pending
    // connection from a client that is already there. Both outcomes are folded into one code for
    // the helper.
    const DWORD err = ::ConnectNamedPipe(server.get(), &ov) ? ERROR_PIPE_CONNECTED : ::GetLastError();
    ASSERT_TRUE(finish_pipe_connect(server.get(), &ov, err, child.handle(), 10000)) << "the child never came";
    ULONG client = 0;
    // Proves that the child is at the other end, not some other program that opened the pipe
    // first.
    EXPECT_TRUE(::GetNamedPipeClientProcessId(server.get(), &client));
    EXPECT_EQ(client, child.id());
    // A copy, because the case is const and the transfer takes the same writable pointer for
    // sending (true) and receiving (false).
    std::vector<uint32_t> request = c.request;
    ASSERT_TRUE(pipe_transfer(server.get(), event.get(), true, request.data(), request.size() * 4, 10000));
    uint32_t reply = 0;
    ASSERT_TRUE(pipe_transfer(server.get(), event.get(), false, &reply, sizeof reply, 10000));
    EXPECT_EQ(reply, c.reply);

    server.reset();  // the main program gone: the child ends
    DWORD code = 99;
    EXPECT_TRUE(child.wait(10000, &code));
    EXPECT_EQ(code, 0u);
  }
}

}  // namespace
