// The real main program when a helper program it starts cannot be started: the playback program gone
// from the program folder or its pipe name held by another program, the renderer program that the
// playback program starts gone, and the plug-in host gone. Each is an ordinary failure: a sound opened
// from the file list and one started with /p show the failure notice naming the program and the
// system's reason (a renderer gone fails the output, told as any output that fails), the program keeps
// answering, and its exit writes the settings; without a plug-in host the pictures' thumbnails fall
// back and nothing is fatal. The files come from the walk's generated folder. Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "core/base/text_utils.h"
#include "core/clients/player_protocol.h"
#include "core/main_window/command_ids.h"
#include "tests/support/process.h"
#include "tests/support/program_end.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::wait_until;

constexpr int icon_mode = 1030;  // the file list's view mode with thumbnails

// The generated folder, as the Windows side sees it.
std::wstring generated_tree() {
  std::wstring path = L"Z:" + g_t::test::widen(VELKIN_WALK_TREE);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path + L"\\";
}

std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring text_of(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// One run of the program in its own sandbox, installed without the helper `missing`, on a folder with one
// sound and a folder of pictures.
class run_t {
 public:
  run_t(const char* label, const wchar_t* missing) : box_(label) {
    for (const wchar_t* program : {L"velkin_player_x86.exe", L"velkin_player_saver.exe", L"velkin_player_susie_host.exe",
                                   L"velkin_player_player.exe", L"velkin_player_wasapi_renderer.exe"})
      if (!missing || ::lstrcmpiW(program, missing) != 0) box_.install(program);
    const std::wstring from = generated_tree();
    for (const wchar_t* folder : {L"music", L"pictures"}) ::CreateDirectoryW((box_.dir() + folder).c_str(), nullptr);
    EXPECT_TRUE(::CopyFileW((from + L"music\\tone 440.wav").c_str(), sound().c_str(), FALSE));
    for (const wchar_t* name : {L"landscape.png", L"portrait.png", L"red.bmp"})
      EXPECT_TRUE(::CopyFileW((from + name).c_str(), (pictures() + L"\\" + name).c_str(), FALSE));
  }

  const sandbox_t& box() const { return box_; }
  // The sound goes to the session's "Wasapi: " output, through the renderer program.
  void use_wasapi_output() { box_.use_wasapi_output(); }
  std::wstring music() const { return box_.dir() + L"music"; }
  std::wstring sound() const { return music() + L"\\tone 440.wav"; }
  std::wstring pictures() const { return box_.dir() + L"pictures"; }

  // Starts the program on `args`; true once its window shows the title `title`.
  bool start(const std::wstring& args, const std::wstring& title) {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    if (!program_.start(exe, quoted(exe) + L" " + args)) return false;
    return wait_until(60000, [&] {
      frame_ = g_t::test::visible_window_of(program_.id(), L"main_window_t");
      return frame_ && text_of(frame_) == title;
    });
  }
  // A second start with `args`, which hands them to the running program and ends.
  bool forward(const std::wstring& args) {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    process_t second;
    DWORD code = 1;
    return second.start(exe, quoted(exe) + L" " + args) && second.wait(30000, &code) && code == 0;
  }

  void command(int id) { ::PostMessageW(frame_, WM_COMMAND, id, MAKELPARAM(-32000, -32000)); }
  // The first item of the file list opened as a person does with the keys Home and Enter, again while
  // nothing shows within 10 s (keys that reach a list still empty do nothing); false when nothing ever
  // shows.
  bool open_first_item_until_notice() {
    for (int i = 0; i < 6; ++i) {
      if (HWND list = g_t::test::visible_child(frame_, L"filelist_view_t")) {
        g_t::test::post_key(list, VK_HOME);
        g_t::test::post_key(list, VK_RETURN);
      }
      if (wait_until(10000, [&] { return !notice().empty() || error_report(0); })) return true;
    }
    return false;
  }

  // The text of an information bar the program shows, "" when none shows.
  std::wstring notice() const {
    for (HWND bar : g_t::test::visible_windows_of(program_.id(), L"info_window_t"))
      if (!text_of(bar).empty()) return text_of(bar);
    return {};
  }
  bool notice_gone(DWORD ms) const {
    return wait_until(ms, [&] { return g_t::test::visible_windows_of(program_.id(), L"info_window_t").empty(); });
  }

  // A message round trip to every main window shown; false when one does not answer within 10 s.
  bool answers() const {
    for (HWND frame : g_t::test::visible_windows_of(program_.id(), L"main_window_t"))
      if (!g_t::test::answers(frame, 10000)) return false;
    return true;
  }
  // The program's fatal-error report, null when none shows within `ms`.
  HWND error_report(DWORD ms) const {
    return g_t::test::wait_for_window(nullptr, L"velkin player runtime error", ms, program_.id());
  }

  // The exit command; the program's exit code, or -1 when it did not end.
  long exit() {
    command(g_t::command_id::exit_program);
    DWORD code = 0;
    return program_.wait(60000, &code) ? static_cast<long>(code) : -1;
  }
 private:
  sandbox_t box_;
  process_t program_;
  HWND frame_ = nullptr;
};

TEST(main_program_helper_start, a_playback_program_that_cannot_start_fails_the_item_with_a_notice_and_nothing_more) {
  struct case_t {
    const char* label;
    const wchar_t* missing;  // the program taken out of the folder
    bool pipe_held;          // another program holds the player pipe's name, so none can be made
  } cases[] = {{"hs_noplayer", L"velkin_player_player.exe", false}, {"hs_pipeheld", nullptr, true}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    run_t run(c.label, c.missing);
    // The name made first, by another program, for one instance only.
    g_t::file_handle_t held;
    DWORD reason = ERROR_FILE_NOT_FOUND;  // what the system says of a program that is not there
    if (c.pipe_held) {
      const std::wstring name = L"\\\\.\\pipe\\" + run.box().app_name() + g_t::player_pipe_suffix;
      held.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 1000, nullptr));
      ASSERT_TRUE(held.valid());
      // What the system says to one more instance of it.
      HANDLE more = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 255, 4096,
                                       4096, 1000, nullptr);
      reason = ::GetLastError();
      g_t::file_handle_t refused(more);
      ASSERT_FALSE(refused.valid());
    }
    const std::wstring told = std::wstring(L"velkin_player_player.exe: ") + g_t::system_error_text(reason);
    ASSERT_TRUE(run.start(quoted(run.music()), L"music"));

    // From the file list.
    EXPECT_TRUE(run.open_first_item_until_notice());
    std::wstring notice = run.notice();
    ASSERT_EQ(run.error_report(0), nullptr) << "a fatal report";
    EXPECT_NE(notice.find(told), std::wstring::npos) << "notice: " << testing::PrintToString(notice);
    EXPECT_TRUE(run.answers());
    ASSERT_TRUE(run.notice_gone(30000));

    // With /p, handed over by a second start.
    ASSERT_TRUE(run.forward(L"/p " + quoted(run.sound())));
    EXPECT_TRUE(wait_until(30000, [&] { return !(notice = run.notice()).empty() || run.error_report(0); }));
    EXPECT_EQ(run.error_report(0), nullptr);
    EXPECT_NE(notice.find(told), std::wstring::npos) << "notice: " << testing::PrintToString(notice);
    EXPECT_TRUE(run.answers());

    EXPECT_EQ(run.exit(), 0);
    g_t::test::expect_settings_written_and_no_error_log(run.box());
  }
}

// The playback program starts, but the renderer program it starts for a "Wasapi: " output is gone: the
// output cannot be opened, which the main program tells as it tells any output that fails, and no
// program ends on a fatal check (the playback program's used to, with its error.log record).
TEST(main_program_helper_start, a_renderer_program_that_cannot_start_fails_the_output_with_a_notice_and_nothing_more) {
  run_t run("hs_norenderer", L"velkin_player_wasapi_renderer.exe");
  run.use_wasapi_output();
  ASSERT_TRUE(run.start(quoted(run.music()), L"music"));
  EXPECT_TRUE(run.open_first_item_until_notice());
  ASSERT_EQ(run.error_report(0), nullptr) << "a fatal report";
  EXPECT_NE(run.notice(), L"");
  EXPECT_TRUE(run.answers());
  EXPECT_EQ(run.exit(), 0);
  g_t::test::expect_settings_written_and_no_error_log(run.box());
}

TEST(main_program_helper_start, without_a_plug_in_host_the_thumbnails_fall_back_and_nothing_is_fatal) {
  run_t run("hs_nohost", L"velkin_player_susie_host.exe");
  ASSERT_TRUE(run.start(quoted(run.pictures()), L"pictures"));
  run.command(icon_mode);
  // Each picture's thumbnail asks for a host that cannot start.
  EXPECT_EQ(run.error_report(5000), nullptr);
  EXPECT_TRUE(run.answers());
  EXPECT_EQ(run.exit(), 0);
  g_t::test::expect_settings_written_and_no_error_log(run.box());
}

}  // namespace
