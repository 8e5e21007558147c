// The real main program: single instance, forwarding of a second start, application names, and the
// fatal path of a failed check in a program of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <string>

#include "core/app/app_window.h"
#include "core/app/instance_mutex.h"
#include "core/base/app_name.h"
#include "tests/support/main_program_names.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::main_program_names_t;
using g_t::test::mutex_exists;
using g_t::test::process_t;
using g_t::test::sandbox_t;

const wchar_t* main_exe = L"velkin_player_x86.exe";

// Ends a running main program through its main loop; returns its exit code.
DWORD quit_main_program(process_t& p, HWND app_window, WPARAM code) {
  DWORD thread = ::GetWindowThreadProcessId(app_window, nullptr);
  ::PostThreadMessageW(thread, WM_QUIT, code, 0);
  DWORD exit_code = 0xFFFF;
  EXPECT_TRUE(p.wait(30000, &exit_code));  // its shutdown steps end the saver and write the settings
  return exit_code;
}

constexpr UINT answer_ms = 30000;

// Creating the mutex, answered as a case says; remembers the name it was asked for.
struct fake_creation_t {
  static inline HANDLE handle = nullptr;
  static inline DWORD error = 0;
  static inline std::wstring asked;
  static g_t::mutex_answer_t create(const wchar_t* name) {
    asked = name;
    return {handle, error};
  }
};

TEST(main_program, first_instance_owns_mutex_and_window_and_a_second_start_exits) {
  sandbox_t box("first");
  main_program_names_t names(box.app_name());
  process_t first;
  ASSERT_TRUE(first.start(box.install_main_program()));
  HWND app = g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 20000);
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(mutex_exists(names.mutex));
  EXPECT_FALSE(::IsWindowVisible(app));

  // The window answers a forwarded command line with 1 and ignores other data words. The answers are
  // checked here, not their speed: a loaded test machine can keep the new program busy for seconds.
  wchar_t text[] = L"prog.exe /p nothing";
  COPYDATASTRUCT cds = {g_t::forwarded_cmd_line_tag, sizeof text, text};
  DWORD_PTR result = 0;
  ASSERT_TRUE(
      ::SendMessageTimeoutW(app, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, answer_ms, &result));
  EXPECT_EQ(result, 1u);
  cds.dwData = 7;
  ASSERT_TRUE(
      ::SendMessageTimeoutW(app, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, answer_ms, &result));
  EXPECT_EQ(result, 0u);

  process_t second;
  std::wstring exe = box.dir() + main_exe;
  ASSERT_TRUE(second.start(exe, L"\"" + exe + L"\" /v x y"));
  DWORD code = 0xFFFF;
  EXPECT_TRUE(second.wait(15000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(first.wait(0));

  EXPECT_EQ(quit_main_program(first, app, 4), 4u);
  EXPECT_FALSE(mutex_exists(names.mutex));
}

// Plays the running instance: holds the mutex and a window of the application window's class.
class stand_in_first_instance_t {
 public:
  stand_in_first_instance_t(const main_program_names_t& names, bool create_window) : names_(names) {
    mutex_ = ::CreateMutexW(nullptr, TRUE, names.mutex.c_str());
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = names.cls.c_str();
    ::RegisterClassW(&wc);
    if (create_window) create();
  }
  ~stand_in_first_instance_t() {
    if (window_) ::DestroyWindow(window_);
    ::UnregisterClassW(names_.cls.c_str(), ::GetModuleHandleW(nullptr));
    ::CloseHandle(mutex_);
  }
  void create() {
    window_ = ::CreateWindowW(names_.cls.c_str(), names_.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  // Pumps messages until the forwarded data arrives or `ms` pass.
  bool wait_for_data(DWORD ms) {
    return g_t::test::wait_until(ms, [] {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
      return received_count > 0;
    });
  }
  static inline ULONG_PTR received_tag = 0;
  static inline DWORD received_bytes = 0;
  static inline std::wstring received_text;
  static inline int received_count = 0;

 private:
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA) {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
      received_tag = cds->dwData;
      received_bytes = cds->cbData;
      received_text.assign(static_cast<const wchar_t*>(cds->lpData), cds->cbData / 2);
      ++received_count;
      return 1;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }
  main_program_names_t names_;
  HANDLE mutex_;
  HWND window_ = nullptr;
};

TEST(main_program, a_quit_writes_the_settings_it_read_from_the_per_user_folder) {
  sandbox_t box("settings");
  box.make_user_dir();
  // config.ini as UTF-16 with its byte-order mark, version 2, one changed value.
  std::string ini = "\xFF\xFE";
  for (char c : std::string("[application]\r\nver=2\r\ndpi=120\r\n")) ini += std::string{c, '\0'};
  g_t::test::write_file_bytes(box.user_dir() + L"config.ini", ini);
  main_program_names_t names(box.app_name());
  process_t p;
  ASSERT_TRUE(p.start(box.install_main_program()));
  HWND app = g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 20000);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(quit_main_program(p, app, 0), 0u);
  std::wstring config = box.user_dir() + L"config.ini";
  wchar_t dpi[16] = {};
  ::GetPrivateProfileStringW(L"application", L"dpi", L"", dpi, 16, config.c_str());
  EXPECT_STREQ(dpi, L"120");
  EXPECT_EQ(::GetPrivateProfileIntW(L"mw", L"mw_width", 0, config.c_str()), 800u);
  for (auto* name : {L"keys.ini", L"ds_filters.ini"})
    EXPECT_EQ(g_t::test::read_file_bytes(box.user_dir() + name).substr(0, 2), "\xFF\xFE");
}

TEST(main_program, a_second_start_forwards_its_whole_command_line) {
  for (bool window_appears_late : {false, true}) {
    sandbox_t box("fwd");
    main_program_names_t names(box.app_name());
    stand_in_first_instance_t::received_count = 0;
    stand_in_first_instance_t first(names, !window_appears_late);
    std::wstring exe = box.install_main_program();
    std::wstring cmd = L"\"" + exe + L"\" /V \"C:\\pics\\a b.jpg\" c.jpg";
    process_t second;
    ASSERT_TRUE(second.start(exe, cmd));
    if (window_appears_late) {
      ::Sleep(1000);  // the first instance is still starting
      first.create();
    }
    ASSERT_TRUE(first.wait_for_data(15000)) << window_appears_late;
    DWORD code = 0xFFFF;
    EXPECT_TRUE(second.wait(10000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(stand_in_first_instance_t::received_tag, 0x1234321u);
    EXPECT_EQ(stand_in_first_instance_t::received_bytes, (cmd.size() + 1) * 2);
    EXPECT_EQ(stand_in_first_instance_t::received_text, cmd + L'\0');
  }
}

// A folder opened from another program while the first instance runs comes up in front of that
// program: the second start lets the first instance take the foreground, and the opened window takes it.
TEST(main_program, a_second_starts_window_comes_up_in_front_of_the_program_that_started_it) {
  sandbox_t box("front");
  main_program_names_t names(box.app_name());
  process_t first;
  ASSERT_TRUE(first.start(box.install_main_program()));
  ASSERT_NE(g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 20000), nullptr);
  const auto main_windows = [&] { return g_t::test::visible_windows_of(first.id(), L"main_window_t"); };
  ASSERT_TRUE(g_t::test::wait_until(60000, [&] { return main_windows().size() == 1; }));
  const HWND opened_first = main_windows().front();
  // The program the user opens the folder from (Explorer, here a window of the test) is in front.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other program", WS_POPUP | WS_VISIBLE, 300, 200, 400, 300, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetForegroundWindow(other);
  ASSERT_EQ(::GetForegroundWindow(), other);
  process_t second;
  const std::wstring exe = box.dir() + main_exe, folder = box.plain_dir();
  ASSERT_TRUE(second.start(exe, L"\"" + exe + L"\" \"" + folder + L"\""));
  DWORD code = 0xFFFF;
  EXPECT_TRUE(second.wait(15000, &code));
  ASSERT_TRUE(g_t::test::wait_until(60000, [&] { return main_windows().size() == 2; })) << "the folder's window";
  HWND front = nullptr;
  EXPECT_TRUE(g_t::test::wait_until(20000, [&] {
    front = ::GetForegroundWindow();
    DWORD pid = 0;
    ::GetWindowThreadProcessId(front, &pid);
    return pid == first.id() && front != opened_first;
  })) << "in front: " << front << ", the other program's window " << other;
  ::DestroyWindow(other);
  HWND app = g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 1000);
  EXPECT_EQ(quit_main_program(first, app, 0), 0u);
}

TEST(main_program, a_second_start_without_a_running_window_exits_without_forwarding) {
  sandbox_t box("nowin");
  main_program_names_t names(box.app_name());
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, names.mutex.c_str());
  process_t second;
  ASSERT_TRUE(second.start(box.install_main_program()));
  DWORD code = 0xFFFF;
  EXPECT_TRUE(second.wait(20000, &code));
  EXPECT_EQ(code, 0u);
  ::CloseHandle(mutex);
}

// What creating the mutex answered decides the start; the handle stays only with the first.
TEST(instance_mutex, each_answer_of_the_creation_gives_its_kind_of_start) {
  using fake = fake_creation_t;
  struct {
    const char* label;
    bool gives_handle;
    DWORD error;
    g_t::instance_claim_t claim;
    bool kept;
  } cases[] = {
      {"created", true, 0, g_t::instance_claim_t::first, true},
      {"already exists", true, ERROR_ALREADY_EXISTS, g_t::instance_claim_t::second, false},
      {"access denied", false, ERROR_ACCESS_DENIED, g_t::instance_claim_t::other_session, false},
  };
  for (auto& c : cases) {
    // A real handle, so that whether the claim closed it can be seen.
    fake::handle = c.gives_handle ? ::CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr;
    fake::error = c.error;
    fake::asked.clear();
    HANDLE held = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(g_t::claim_instance(L"Global\\x_mutex", fake::create, &held), c.claim) << c.label;
    EXPECT_EQ(fake::asked, L"Global\\x_mutex") << c.label;
    EXPECT_EQ(held, c.kept ? fake::handle : nullptr) << c.label;
    DWORD flags = 0;
    if (fake::handle) {
      EXPECT_EQ(::GetHandleInformation(fake::handle, &flags) != 0, c.kept) << c.label << ": closed";
    }
    if (c.kept) ::CloseHandle(held);
  }
}

// Another user's session holds the mutex, which this user may not open: the program says so and ends
// with 0, writing nothing and reporting nothing fatal.
TEST(main_program, a_start_while_another_users_session_holds_the_mutex_says_so_and_ends_cleanly) {
  sandbox_t box("othersess");
  main_program_names_t names(box.app_name());
  // A mutex nobody may open: as the other user's instance's mutex looks to this user.
  PSECURITY_DESCRIPTOR none = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1, &none, nullptr));
  SECURITY_ATTRIBUTES sa = {sizeof sa, none, FALSE};
  HANDLE other = ::CreateMutexW(&sa, TRUE, names.mutex.c_str());
  ::LocalFree(none);
  ASSERT_NE(other, nullptr);
  // What the program's own creation then answers.
  ::SetLastError(0);
  ASSERT_EQ(::CreateMutexW(nullptr, TRUE, names.mutex.c_str()), nullptr);
  ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  process_t p;
  ASSERT_TRUE(p.start(box.install_main_program()));
  HWND notice = g_t::test::wait_for_window(L"#32770", L"velkin player", 20000, p.id());
  ASSERT_NE(notice, nullptr);
  wchar_t text[256] = {};
  ::GetDlgItemTextW(notice, 0xFFFF, text, 256);  // the message box's text
  EXPECT_NE(std::wstring(text).find(L"別のユーザーのセッション"), std::wstring::npos) << testing::PrintToString(std::wstring(text));
  ::PostMessageW(notice, WM_COMMAND, IDOK, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(p.wait(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(::GetFileAttributesW(box.user_dir().c_str()), INVALID_FILE_ATTRIBUTES) << "something was written";
  EXPECT_EQ(::FindWindowW(names.cls.c_str(), names.title.c_str()), nullptr);
  ::CloseHandle(other);
}

TEST(main_program, app_name_ini_names_the_mutex_and_the_window) {
  std::string long_name(600, 'n');
  struct { const char* label; std::string ini; bool as_folder; std::wstring expected; } cases[] = {
      {"missing file", "", false, L"velkin_player"},
      {"missing key", "[global]\r\nother=x\r\n", false, L"velkin_player"},
      {"empty key", "[global]\r\napp_name=\r\n", false, L""},
      {"over-long", "[global]\r\napp_name=" + long_name + "\r\n", false, std::wstring(511, L'n')},
      {"folder", "", true, L"velkin_player"},
      {"own name", "[global]\r\napp_name=vt_own_name_x\r\n", false, L"vt_own_name_x"},
  };
  for (auto& c : cases) {
    sandbox_t box("names");
    std::wstring ini = box.dir() + L"app_name.ini";
    ::DeleteFileW(ini.c_str());
    if (c.as_folder) ::CreateDirectoryW(ini.c_str(), nullptr);
    else if (!c.ini.empty()) g_t::test::write_file_bytes(ini, c.ini);
    main_program_names_t names(c.expected);
    process_t p;
    ASSERT_TRUE(p.start(box.install_main_program())) << c.label;
    // Its own window: the default name is shared with any other instance that has no app_name.ini.
    HWND app = g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 20000, p.id());
    ASSERT_NE(app, nullptr) << c.label;
    EXPECT_TRUE(mutex_exists(names.mutex)) << c.label;
    EXPECT_EQ(quit_main_program(p, app, 0), 0u) << c.label;
    ::RemoveDirectoryW(ini.c_str());
  }
}

TEST(fatal_check, writes_error_log_shows_the_window_and_ends_the_process_on_abort) {
  sandbox_t box("trace");
  box.make_user_dir();
  process_t probe;
  ASSERT_TRUE(probe.start(box.install(L"trace_probe.exe")));
  HWND window = g_t::test::wait_for_window(L"trace_abort", L"velkin player runtime error", 20000, probe.id());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(probe.wait(0));  // the failing thread waits for the window

  HWND button = nullptr;  // the controls appear just after the window
  g_t::test::wait_until(5000, [&] { return (button = ::GetDlgItem(window, 1)) != nullptr; });
  ASSERT_NE(button, nullptr);
  RECT rc;
  ::GetClientRect(window, &rc);
  EXPECT_EQ(rc.right, 640);
  EXPECT_EQ(rc.bottom, 480);
  EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU, 0);
  wchar_t caption[16];
  ::GetWindowTextW(button, caption, 16);
  EXPECT_STREQ(caption, L"abort");

  std::string log = g_t::test::read_file_bytes(box.user_dir() + L"error.log");
  // date line, expression, signature, then the failing thread's trace innermost first
  size_t first_line = log.find("\r\n");
  ASSERT_NE(first_line, std::string::npos);
  std::string rest = log.substr(first_line + 2);
  EXPECT_EQ(rest,
            "probe_condition()\r\nvoid {anonymous}::failing_check()\r\n"
            "void {anonymous}::failing_check()\r\nvoid {anonymous}::worker_body()\r\n\r\n");
  EXPECT_EQ(std::count(log.begin(), log.begin() + first_line, '/'), 2);

  ::PostMessageW(window, WM_COMMAND, 1, 0);
  DWORD code = 0;
  ASSERT_TRUE(probe.wait(10000, &code));
  EXPECT_EQ(code, 3u);  // a fatal end is never reported as success
}

TEST(main_program, its_manifest_declares_windows_10_per_monitor_dpi_and_common_controls_6) {
  std::wstring exe = g_t::without_long_prefix(g_t::get_module_dir()) + main_exe;
  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // the loader's manifest
  ASSERT_NE(found, nullptr);
  std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(image, found))), ::SizeofResource(image, found));
  ::FreeLibrary(image);
  const char* const parts[] = {
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10: the true version is reported
      ">true/pm</dpiAware>",
      ">PerMonitor</dpiAwareness>",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
  };
  for (const char* part : parts) EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
