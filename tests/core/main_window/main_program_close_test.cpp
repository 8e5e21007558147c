// The real main program ended the ways a user ends it: its last window closed (started on a folder, a
// picture, a sound in the player, with a picture forwarded by a second start, or with a second window),
// right after it shows and once the spare window exists; and the exit command as the viewer shows an
// archive's first page. A close or exit that another program sends to the first main window it finds by
// class reaches the hidden spare, complete or still being built: a close changes nothing there, an exit
// ends the program. Each end returns 0, leaves no "error.log" and writes the settings and the state files.
// The files come from the walk's generated folder. Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/main_window/command_ids.h"
#include "tests/support/process.h"
#include "tests/support/program_end.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::title_of;
using g_t::test::wait_until;

// The generated folder, as the Windows side sees it.
std::wstring generated_tree() {
  std::wstring path = L"Z:" + g_t::test::widen(VELKIN_WALK_TREE);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path + L"\\";
}

// Every main window of the process, shown or hidden (the spare is hidden), in Z order.
std::vector<HWND> frames_of(DWORD process_id) { return g_t::test::windows_of(process_id, L"main_window_t"); }

// The shown main windows, without the spare while its build shows it once off every monitor.
std::vector<HWND> shown_frames(DWORD process_id) {
  std::vector<HWND> frames = g_t::test::visible_windows_of(process_id, L"main_window_t");
  frames.erase(std::remove_if(frames.begin(), frames.end(),
                              [](HWND w) { return ::MonitorFromWindow(w, MONITOR_DEFAULTTONULL) == nullptr; }),
               frames.end());
  return frames;
}

// Waits until the program has built its spare: a hidden main window beside the `in_use` shown ones,
// whose build has ended (the process makes no new window for two seconds).
bool wait_for_spare(DWORD process_id, size_t in_use) {
  if (!wait_until(30000, [&] { return frames_of(process_id).size() > in_use; })) return false;
  size_t last = 0;
  int still = 0;
  return wait_until(30000, [&] {
    const size_t count = g_t::test::windows_of(process_id, nullptr).size();
    still = count == last ? still + 1 : 0;
    last = count;
    ::Sleep(200);
    return still >= 10;
  });
}

// One run of the program in its own sandbox, on copies of the generated files.
class run_t {
 public:
  explicit run_t(const char* label) : box_(label) {
    // Installed whole, as a user has it: the overlay, the playback and the plug-in host processes too.
    box_.install_main_program();
    for (const wchar_t* helper : {L"velkin_player_moving_hatch.exe", L"velkin_player_player.exe",
                                  L"velkin_player_wasapi_renderer.exe", L"velkin_player_dot_net_host.exe",
                                  L"velkin_player_ch_div.exe"})
      box_.install(helper);
    const std::wstring from = generated_tree();
    folder_ = box_.dir() + L"pictures";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : {L"landscape.png", L"portrait.png", L"red.bmp"})
      EXPECT_TRUE(::CopyFileW((from + name).c_str(), (folder_ + L"\\" + name).c_str(), FALSE));
    EXPECT_TRUE(::CopyFileW((from + L"comic.zip").c_str(), (box_.dir() + L"comic.zip").c_str(), FALSE));
    EXPECT_TRUE(::CopyFileW((from + L"music\\tone 440.wav").c_str(), (box_.dir() + L"tone.wav").c_str(), FALSE));
  }

  std::wstring folder() const { return folder_; }
  std::wstring picture() const { return folder_ + L"\\red.bmp"; }
  std::wstring other_picture() const { return folder_ + L"\\portrait.png"; }
  std::wstring sound() const { return box_.dir() + L"tone.wav"; }
  std::wstring archive() const { return box_.dir() + L"comic.zip"; }

  // Starts the program with `args` after its path; true once it shows a window.
  bool start(const std::wstring& args) {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    if (!program_.start(exe, L"\"" + exe + L"\" " + args)) return false;
    return wait_until(30000, [&] { return !shown_frames(program_.id()).empty(); });
  }

  // A second start of the program with `args`, which hands them to the running one and ends.
  bool forward(const std::wstring& args) {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    process_t second;
    DWORD code = 1;
    return second.start(exe, L"\"" + exe + L"\" " + args) && second.wait(30000, &code) && code == 0;
  }

  DWORD id() const { return program_.id(); }
  bool ended(DWORD ms, DWORD* code) const { return program_.wait(ms, code); }
  bool still_runs() const { return !program_.wait(0); }

  // What the program left: its settings, the state files its saver writes once it has ended, and the
  // fatal-error log (empty when nothing failed).
  void expect_clean_end() const {
    g_t::test::expect_settings_written_and_no_error_log(box_);
    EXPECT_NE(::GetFileAttributesW((box_.user_dir() + L"playlist.bin").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the playlist sent to the saver";
  }

 private:
  sandbox_t box_;
  std::wstring folder_;
  process_t program_;
};

// How long a program may take to end: a close that comes while the window is still being built waits for
// the build's end, which a loaded test machine stretches past 10 s.
constexpr DWORD end_ms = 30000;

std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// How the windows in use came to be.
enum class start_t { folder, picture, player_sound, forwarded_picture, new_window };

struct close_case_t {
  const char* name;
  start_t start;
  bool after_spare;  // closed once the spare exists, else as soon as the last window shows
};

class main_program_close : public testing::TestWithParam<close_case_t> {};

TEST_P(main_program_close, closing_every_window_ends_the_program_cleanly_at_the_last) {
  const close_case_t& c = GetParam();
  run_t run(c.name);
  std::wstring args;
  switch (c.start) {
    case start_t::folder:
    case start_t::forwarded_picture:
    case start_t::new_window: args = quoted(run.folder()); break;
    case start_t::picture: args = quoted(run.picture()); break;
    case start_t::player_sound: args = L"/p " + quoted(run.sound()); break;
  }
  ASSERT_TRUE(run.start(args));
  size_t in_use = 1;
  if (c.start == start_t::forwarded_picture) {
    ASSERT_TRUE(run.forward(quoted(run.other_picture())));
    in_use = 2;
  } else if (c.start == start_t::new_window) {
    ::PostMessageW(shown_frames(run.id()).front(), WM_COMMAND, g_t::command_id::new_window, 0);
    in_use = 2;
  }
  ASSERT_TRUE(wait_until(30000, [&] { return shown_frames(run.id()).size() == in_use; }));
  if (c.after_spare) {
    ASSERT_TRUE(wait_for_spare(run.id(), in_use));
  }

  // All but the last: each is hidden and kept as a spare; the program runs on.
  for (size_t left = in_use; left > 1; --left) {
    HWND frame = shown_frames(run.id()).front();
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wait_until(10000, [&] { return !::IsWindowVisible(frame); }));
    ::Sleep(500);
    EXPECT_TRUE(run.still_runs());
    EXPECT_TRUE(::IsWindow(frame)) << "kept as a spare";
  }
  ::PostMessageW(shown_frames(run.id()).front(), WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(run.ended(end_ms, &code)) << "the program still runs after its last window closed";
  EXPECT_EQ(code, 0u);
  run.expect_clean_end();
}

INSTANTIATE_TEST_SUITE_P(
    starts, main_program_close,
    testing::Values(close_case_t{"folder_early", start_t::folder, false},
                    close_case_t{"folder_spare", start_t::folder, true},
                    close_case_t{"picture_early", start_t::picture, false},
                    close_case_t{"picture_spare", start_t::picture, true},
                    close_case_t{"sound_early", start_t::player_sound, false},
                    close_case_t{"sound_spare", start_t::player_sound, true},
                    close_case_t{"forward_early", start_t::forwarded_picture, false},
                    close_case_t{"forward_spare", start_t::forwarded_picture, true},
                    close_case_t{"newwin_early", start_t::new_window, false},
                    close_case_t{"newwin_spare", start_t::new_window, true}),
    [](const testing::TestParamInfo<close_case_t>& info) { return std::string(info.param.name); });

// The program's fatal-error report, null when none shows within `ms`.
HWND error_report(DWORD process_id, DWORD ms) {
  return g_t::test::wait_for_window(nullptr, L"velkin player runtime error", ms, process_id);
}

// A program that closes the process's windows by their class reaches the hidden spare, which lies above
// the window in use, while it is built and once it is: that changes nothing, and the window in use
// still ends the program when closed.
class main_program_spare : public testing::TestWithParam<bool> {};

TEST_P(main_program_spare, a_close_message_to_the_hidden_spare_changes_nothing) {
  const bool built = GetParam();
  run_t run(built ? "sparebuilt" : "sparebuild");
  ASSERT_TRUE(run.start(quoted(run.folder())));
  if (built) {
    ASSERT_TRUE(wait_for_spare(run.id(), 1));
  } else {
    ASSERT_TRUE(wait_until(30000, [&] { return frames_of(run.id()).size() > 1; }));
  }
  std::vector<HWND> spares;
  for (HWND frame : frames_of(run.id()))
    if (!::IsWindowVisible(frame)) spares.push_back(frame);
  ASSERT_FALSE(spares.empty());
  EXPECT_FALSE(::IsWindowVisible(frames_of(run.id()).front())) << "the spare lies on top";
  for (HWND spare : spares) ::PostMessageW(spare, WM_CLOSE, 0, 0);
  if (!built) {
    ASSERT_TRUE(wait_for_spare(run.id(), 1));
  }
  EXPECT_EQ(error_report(run.id(), 3000), nullptr);
  EXPECT_TRUE(run.still_runs());
  for (HWND spare : spares) EXPECT_TRUE(::IsWindow(spare) && !::IsWindowVisible(spare));
  ASSERT_EQ(shown_frames(run.id()).size(), 1u);

  ::PostMessageW(shown_frames(run.id()).front(), WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(run.ended(end_ms, &code));
  EXPECT_EQ(code, 0u);
  run.expect_clean_end();
}

INSTANTIATE_TEST_SUITE_P(while_and_once_built, main_program_spare, testing::Bool());

// The viewer's page in the program's main window; null while the viewer is not shown.
HWND shown_viewer(DWORD process_id) {
  for (HWND frame : shown_frames(process_id)) {
    struct search_t {
      HWND found;
    } search = {nullptr};
    ::EnumChildWindows(
        frame,
        [](HWND window, LPARAM param) -> BOOL {
          wchar_t name[64] = {};
          ::GetClassNameW(window, name, 64);
          if (!::IsWindowVisible(window) || std::wstring(name) != L"viewer_view_t") return TRUE;
          reinterpret_cast<search_t*>(param)->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return frame;
  }
  return nullptr;
}

TEST(main_program_exit, exit_sent_as_the_first_page_of_an_archive_shows_ends_the_program_every_time) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    run_t run("zipexit");
    ASSERT_TRUE(run.start(L"/v " + quoted(run.archive())));
    HWND frame = nullptr;
    ASSERT_TRUE(wait_until(60000, [&] { return (frame = shown_viewer(run.id())) != nullptr; }));
    // As another program sends it: to the first main window a search by class finds, which is the
    // spare once the background build has made its frame, and still being built soon after.
    ASSERT_TRUE(wait_until(30000, [&] { return frames_of(run.id()).size() > 1; }));
    ::PostMessageW(frames_of(run.id()).front(), WM_COMMAND, g_t::command_id::exit_program, 0);
    DWORD code = 0xFFFF;
    ASSERT_TRUE(run.ended(end_ms, &code)) << "exit was lost; the window still shows "
                                         << testing::PrintToString(title_of(frame));
    EXPECT_EQ(code, 0u);
    run.expect_clean_end();
  }
}

}  // namespace

