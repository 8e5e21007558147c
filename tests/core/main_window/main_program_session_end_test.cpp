// The real main program when Windows ends the session (sign-out, shut-down, an update's restart): after a
// setting change and a playlist edit it is told of the session's end through its windows as Windows does,
// and then every process of it is ended at once, as Windows may do as soon as they have answered (or it
// lives on and is closed later). The next start has the setting and the edit. (The saver's own writing,
// at the session's end, of what it held from earlier sends is the saver's test.) Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/main_window/command_ids.h"
#include "tests/core/main_window/sample_folder_edit.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::answers;
using g_t::test::file_holds_text;
using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::visible_child;
using g_t::test::wait_until;

// One start of the program in the sandbox; its main window once it shows.
class run_t {
 public:
  explicit run_t(const sandbox_t& box) : box_(box) {}

  bool start() {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    if (!program_.start(exe)) return false;
    // Its panes exist once the file list shows: commands before that get only the default processing.
    return wait_until(60000, [&] {
      frame_ = g_t::test::visible_window_of(program_.id(), L"main_window_t");
      return frame_ && visible_child(frame_, L"filelist_view_t") && answers(frame_);
    });
  }
  HWND frame() const { return frame_; }
  HWND playlist() const { return visible_child(frame_, L"playlist_view_t"); }
  HWND tree() const { return visible_child(frame_, L"tree_view_t"); }
  DWORD id() const { return program_.id(); }
  const process_t& program() const { return program_; }

 private:
  const sandbox_t& box_;
  process_t program_;
  HWND frame_ = nullptr;
};

// Ends every process whose program lies in the sandbox, all at once, as Windows does once the session's
// end has been answered; how many there were.
size_t end_every_process(const sandbox_t& box) {
  std::vector<HANDLE> processes;
  for (DWORD id : g_t::test::processes_running(box.dir()))
    if (HANDLE p = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) processes.push_back(p);
  for (HANDLE p : processes) ::TerminateProcess(p, 1);
  for (HANDLE p : processes) {
    EXPECT_EQ(::WaitForSingleObject(p, 10000), WAIT_OBJECT_0);
    ::CloseHandle(p);
  }
  return processes.size();
}

// Windows ends the processes as soon as they have answered, or (should it not) the program lives on and
// is closed later by its user.
class main_program_session_end : public testing::TestWithParam<bool> {};

TEST_P(main_program_session_end, the_next_start_has_the_setting_and_the_playlist_edit) {
  const bool lives_on = GetParam();
  sandbox_t box(lives_on ? "sess_lives" : "sess_ended");
  box.install_main_program();
  const std::wstring config = box.user_dir() + L"config.ini";
  const std::wstring playlist_file = box.user_dir() + L"playlist.bin";
  {
    run_t run(box);
    ASSERT_TRUE(run.start());
    // A setting of the layout (the tree, pinned open in a new profile, let go) and one of the
    // application's own.
    ::PostMessageW(run.frame(), WM_COMMAND, g_t::command_id::tree_pin, 0);
    ::PostMessageW(run.frame(), WM_COMMAND, g_t::command_id::change_notify, 0);
    ASSERT_TRUE(wait_until(30000, [&] { return run.tree() == nullptr; }));
    HWND playlist = run.playlist();
    ASSERT_NE(playlist, nullptr);
    ASSERT_TRUE(g_t::test::delete_sample_folder(run.frame(), playlist));

    std::vector<DWORD> processes = {run.id()};
    for (DWORD id : g_t::test::processes_running(box.dir()))
      if (id != run.id()) processes.push_back(id);
    ASSERT_GE(processes.size(), 2u) << "no saver runs";
    EXPECT_TRUE(g_t::test::end_session(processes, 5000)) << "a window did not answer within 5 s";
    if (!lives_on) {
      EXPECT_GE(end_every_process(box), 2u);
    } else {
      // The setting changed back, then the last window closed: written once more, nothing older over it.
      ::PostMessageW(run.frame(), WM_COMMAND, g_t::command_id::change_notify, 0);
      ::PostMessageW(run.frame(), WM_CLOSE, 0, 0);
      DWORD code = 0xFFFF;
      ASSERT_TRUE(run.program().wait(30000, &code));
      EXPECT_EQ(code, 0u);
      EXPECT_TRUE(wait_until(30000, [&] { return g_t::test::processes_running(box.dir()).empty(); }));
    }
  }
  const UINT notify = lives_on ? 1 : 0;
  EXPECT_EQ(::GetPrivateProfileIntW(L"mw", L"mw_tree_pin[0]", 1, config.c_str()), 0u);
  EXPECT_EQ(::GetPrivateProfileIntW(L"application", L"change_notify", 7, config.c_str()), notify);
  EXPECT_TRUE(file_holds_text(playlist_file, L"<Playlist>")) << "no playlist was written";
  EXPECT_FALSE(file_holds_text(playlist_file, g_t::test::sample_folder)) << "the deleted folder is still kept";
  EXPECT_EQ(g_t::test::read_file_bytes(box.user_dir() + L"playlist.tmp"), "");

  // The next start shows no tree and, at its own end, keeps the playlist it read.
  run_t next(box);
  ASSERT_TRUE(next.start());
  ::Sleep(1000);
  EXPECT_EQ(next.tree(), nullptr) << "the tree is pinned open again";
  EXPECT_NE(next.playlist(), nullptr);
  ::PostMessageW(next.frame(), WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(next.program().wait(30000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(wait_until(30000, [&] { return g_t::test::processes_running(box.dir()).empty(); }));
  EXPECT_TRUE(file_holds_text(playlist_file, L"<Playlist>"));
  EXPECT_FALSE(file_holds_text(playlist_file, g_t::test::sample_folder)) << "the next start did not have the edit";
  EXPECT_EQ(::GetPrivateProfileIntW(L"application", L"change_notify", 7, config.c_str()), notify);
  EXPECT_EQ(g_t::test::read_file_bytes(box.user_dir() + L"error.log"), "");
}

INSTANTIATE_TEST_SUITE_P(then, main_program_session_end, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "lives_on_and_is_closed" : "ended_at_once");
                         });

}  // namespace
