// The real main program's exit command and language rows: exit ends the process with 0 after writing the
// settings; a language row stores its file for the next start and asks for a restart, opening no window
// (the second file's row once shared its id with the new-window command).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/main_window/command_ids.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;

// The visible main windows of the process.
std::vector<HWND> visible_frames(DWORD process_id) {
  // A lambda without captures converts to the plain callback EnumWindows takes, so the process id
  // and the result list travel through its LPARAM as a pointer to this struct.
  struct search_t {
    DWORD pid;
    std::vector<HWND> found;
  } search = {process_id, {}};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<search_t*>(param);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        wchar_t cls[64] = {};
        ::GetClassNameW(window, cls, 64);
        // A class name that can't be read leaves the zeroed buffer empty and matches nothing.
        // Hidden windows are left out, so a frame counts once it is on show.
        if (pid == s->pid && ::IsWindowVisible(window) && std::wstring(cls) == L"main_window_t")
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives the first visible main window, or null both when the program does not start and when no
// window shows within 30 seconds. The caller keeps the process, to wait for its exit code later.
HWND start_with_window(const sandbox_t& box, process_t& program) {
  HWND frame = nullptr;
  if (!program.start(box.install_main_program())) return nullptr;
  g_t::test::wait_until(30000, [&] {
    std::vector<HWND> frames = visible_frames(program.id());
    frame = frames.empty() ? nullptr : frames.front();
    return frame != nullptr;
  });
  return frame;
}

TEST(main_program_commands, exit_ends_the_program_with_0_after_writing_the_settings) {
  sandbox_t box("exitcmd");
  process_t program;
  HWND frame = start_with_window(box, program);
  ASSERT_NE(frame, nullptr);
  const std::wstring config = box.user_dir() + L"config.ini";
  // The file must be missing here, or finding it after the exit would not prove that the exit
  // wrote it.
  EXPECT_EQ(::GetFileAttributesW(config.c_str()), INVALID_FILE_ATTRIBUTES);

  ::PostMessageW(frame, WM_COMMAND, g_t::command_id::exit_program, 0);
  // Starts at a value other than 0, so a code that was never filled in cannot pass as success.
  DWORD code = 0xFFFF;
  ASSERT_TRUE(program.wait(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_GT(::GetPrivateProfileIntW(L"application", L"ver", 0, config.c_str()), 1u);
}

TEST(main_program_commands, the_second_language_row_stores_its_file_asks_for_a_restart_and_opens_no_window) {
  sandbox_t box("langrow");
  const std::wstring folder = box.dir() + L"languages\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  for (const char* name : {"alpha.lang", "beta.lang"})
    g_t::test::write_file_bytes(folder + g_t::test::widen(name), std::string("\xFF\xFE", 2));
  // The rows follow the folder's listing order.
  std::vector<std::wstring> listed;
  WIN32_FIND_DATAW fd;
  HANDLE find = ::FindFirstFileW((folder + L"*.lang").c_str(), &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The order is read from the folder instead of assuming alpha before beta: the command
  // language_first + 1 stands for listed[1], whichever file that is.
  do listed.push_back(fd.cFileName);
  while (::FindNextFileW(find, &fd));
  ::FindClose(find);
  ASSERT_EQ(listed.size(), 2u);

  process_t program;
  HWND frame = start_with_window(box, program);
  ASSERT_NE(frame, nullptr);
  ::PostMessageW(frame, WM_COMMAND, g_t::command_id::language_first + 1, 0);
  HWND box_window = g_t::test::wait_for_window(nullptr, L"please restart", 20000, program.id());
  ASSERT_NE(box_window, nullptr);
  ::Sleep(500);
  // The half second before this gives an unwanted second frame time to appear; it would make the
  // count 2.
  EXPECT_EQ(visible_frames(program.id()).size(), 1u);
  ::PostMessageW(box_window, WM_COMMAND, IDOK, 0);

  ::PostMessageW(frame, WM_COMMAND, g_t::command_id::exit_program, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(program.wait(20000, &code));
  EXPECT_EQ(code, 0u);
  wchar_t lang[64] = {};
  ::GetPrivateProfileStringW(L"application", L"lang", L"", lang, 64, (box.user_dir() + L"config.ini").c_str());
  EXPECT_EQ(std::wstring(lang), listed[1]);
}

}  // namespace
