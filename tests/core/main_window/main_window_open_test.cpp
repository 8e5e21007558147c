// Opening paths in a main window: which pane gets a path, the layout that follows, and what goes to the
// shell's "open" instead, on tiny files made by the test.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/main_window/main_window.h"
#include "core/main_window/shell_open.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "player/pane/player_window.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::main_window_t;
using g_t::path_t;

std::vector<std::pair<std::wstring, std::wstring>> g_shell_calls;  // (file, folder)

// Takes the place of the shell's open during the tests: it launches nothing and keeps the
// arguments for the checks.
void record_shell_open(const wchar_t* file, const wchar_t* folder) { g_shell_calls.emplace_back(file, folder); }

// Builds the string value by value, so that zero bytes and values above 127 get in; a plain
// literal would be cut at its first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A GIF header with a 4-colour table, then `next`.
std::string gif(const std::string& next) {
  // The signature has 6 bytes and the screen descriptor 7. In 0x81 the top bit announces a colour
  // table and the low bits, 1, give it 2^(1+1) = 4 colours of 3 bytes each, hence the 12 zeros.
  // `next` thus begins at offset 25.
  return "GIF89a" + bytes({1, 0, 1, 0, 0x81, 0, 0}) + std::string(12, '\0') + next;
}

// One window and one folder of files serve the whole suite, so a test that changes the layout sets
// it back to 0 at its end. The shell hook is swapped around each test.
class main_window_open : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    player_test::play_through_paused_stand_in();
    box = new g_t::test::sandbox_t("mwopen");
    dir = box->dir();
    dir.pop_back();
    using g_t::test::write_file_bytes;
    ::CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
    // What follows the colour table tells the three GIFs apart: an application extension (0x21
    // 0xFF) counts as animated, a graphic control extension (0x21 0xF9) does not, and the third
    // file ends before the byte that would tell.
    write_file_bytes(dir + L"\\anim.GIF", gif(bytes({0x21, 0xFF, 0x0B})));
    write_file_bytes(dir + L"\\plain.gif", gif(bytes({0x21, 0xF9, 0x04})));
    write_file_bytes(dir + L"\\short.gif", gif(bytes({0x21})));
    // These contents are not real pictures or sound, so the choice of pane cannot rest on decoding
    // them.
    write_file_bytes(dir + L"\\pic.png", "png");
    write_file_bytes(dir + L"\\pic.jpg", "jpg");
    write_file_bytes(dir + L"\\song.mp3", "mp3");
    write_file_bytes(dir + L"\\doc.bat", "@echo off\r\n");
    make_link(dir + L"\\sub.lnk", dir + L"\\sub");
  }
  static void TearDownTestSuite() { delete box; }

  void SetUp() override {
    // Opened by the first test that runs and kept for the others.
    if (!w) w = new_window();
    g_shell_calls.clear();
    g_t::g_shell_open = record_shell_open;
    // Both ignore lists are shared by the whole program and the table test overwrites them, so
    // each test starts from known values.
    g_t::config_params_t::inst()->player_ignore_exts = L".exe;.bat";
    g_t::filesys_t::inst()->susie_import_ignore_exts.set({});
  }
  void TearDown() override { g_t::g_shell_open = saved_shell_open; }

  static void make_link(const std::wstring& link, const std::wstring& target) {
    g_t::com_ptr_t<IShellLinkW> shell_link;
    // Needs COM initialised on this thread. The ASSERT macros return from the function on failure,
    // which is why it returns void.
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             shell_link.put_void())));
    shell_link->SetPath(target.c_str());
    g_t::com_ptr_t<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(shell_link.query(file)));
    ASSERT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
  }

  static std::string open(path_t path) {
    main_window_t* target = w;
    // The lambda holds its own copy of the path. The result is the operation's outcome as text,
    // "done" or "failed" in the tests below.
    return run_op(w, [target, path] { target->open_path_async(path); });
  }

  static inline g_t::test::sandbox_t* box = nullptr;
  static inline std::wstring dir;
  static inline main_window_t* w = nullptr;
  // Read before any SetUp puts the recorder in, so it holds the program's own opener.
  static inline void (*saved_shell_open)(const wchar_t*, const wchar_t*) = g_t::g_shell_open;
};

TEST_F(main_window_open, each_path_goes_to_the_pane_of_its_kind_keeping_full_screen) {
  enum pane_t { filelist, viewer, player, shell };
  // Even layouts are windowed (0 file list, 2 viewer, 4 player) and the next odd number is the
  // same pane in full screen. A picture opened from 5 therefore ends in 3, and one opened from 4
  // in 2. Rows that go to the shell keep the layout they started from. The ignored ".JPG" also has
  // to match pic.jpg, so case does not count.
  struct {
    const char* label;
    const wchar_t* name;
    int from_layout;
    std::vector<std::wstring> ignored_pictures;
    const wchar_t* player_ignores;
    pane_t pane;
    int layout;
  } cases[] = {
      {"a folder", L"sub", 4, {}, L".exe;.bat", filelist, 0},
      {"a shortcut to a folder", L"sub.lnk", 2, {}, L".exe;.bat", filelist, 0},
      {"an animated GIF, upper case", L"anim.GIF", 0, {}, L".exe;.bat", player, 4},
      {"a plain GIF", L"plain.gif", 0, {}, L".exe;.bat", viewer, 2},
      {"a GIF too short to tell", L"short.gif", 0, {}, L".exe;.bat", viewer, 2},
      {"a picture", L"pic.png", 4, {}, L".exe;.bat", viewer, 2},
      {"a picture in the full-screen player", L"pic.png", 5, {}, L".exe;.bat", viewer, 3},
      {"a media file in the full-screen viewer", L"song.mp3", 3, {}, L".exe;.bat", player, 5},
      {"an ignored picture", L"pic.jpg", 0, {L".JPG"}, L".exe;.bat", player, 4},
      {"an ignored picture the player ignores too", L"pic.jpg", 0, {L".jpg"}, L".exe;.jpg", shell, 0},
      {"a batch file the player ignores", L"doc.bat", 2, {}, L".exe;.bat", shell, 2},
  };
  for (const auto& c : cases) {
    g_shell_calls.clear();
    g_t::filesys_t::inst()->susie_import_ignore_exts.set(c.ignored_pictures);
    g_t::config_params_t::inst()->player_ignore_exts = c.player_ignores;
    w->change_layout(c.from_layout);
    // Emptied so that a process or pages left by the row before cannot satisfy the checks of this
    // one.
    w->player_window->view->reset();
    w->viewer_window->view->reset();
    path_t path = make(dir + L"\\" + c.name);
    EXPECT_EQ(open(path), "done") << c.label;
    EXPECT_EQ(w->layout, c.layout) << c.label;
    switch (c.pane) {
      case filelist:
        EXPECT_STREQ(w->filelist_window->view->path.path.c_str(), path.path.c_str()) << c.label;
        EXPECT_STREQ(w->filelist_window->address_window->path.path.c_str(),
                     w->filelist_window->view->path.path.c_str())
            << c.label;
        break;
      case viewer:
      {
        g_t::viewer_view_t* v = w->viewer_window->view.get();
        // Guards the index on the next line: a viewer without pages ends the test here.
        ASSERT_LT(v->page, static_cast<int>(v->items.size())) << c.label;
        EXPECT_STREQ(v->items[v->page]->path.path.c_str(), path.path.c_str()) << c.label;
        // The viewer's folder tree follows the folder the viewer shows.
        const g_t::tree_view_t::item_t* current = w->v_tree_window->view->get_current();
        ASSERT_NE(current, nullptr) << c.label;
        EXPECT_EQ(::lstrcmpiW(current->path.path.c_str(), v->folder.path.c_str()), 0) << c.label;
      }
        break;
      case player:
        ASSERT_NE(w->player_window->view->process, nullptr) << c.label;
        EXPECT_STREQ(w->player_window->view->path.path.c_str(), path.path.c_str()) << c.label;
        break;
      case shell:
        // Exactly one call is expected, and the assertion also protects the [0] below. The second
        // argument must be the folder that holds the file.
        ASSERT_EQ(g_shell_calls.size(), 1u) << c.label;
        EXPECT_EQ(::lstrcmpiW(g_shell_calls[0].first.c_str(), (dir + L"\\" + c.name).c_str()), 0) << c.label;
        EXPECT_EQ(::lstrcmpiW(g_shell_calls[0].second.c_str(), dir.c_str()), 0) << c.label;
        break;
    }
    if (c.pane != shell) {
      EXPECT_TRUE(g_shell_calls.empty()) << c.label;
    }
  }
  w->change_layout(0);
}

TEST_F(main_window_open, a_picture_of_the_folder_the_file_list_shows_opens_among_the_lists_pictures) {
  // The viewer takes the pages of such a picture from the file list, in the list's order: a list that
  // tells it nothing leaves it no page and the open fails.
  ASSERT_EQ(open(make(dir)), "done");
  ASSERT_EQ(w->layout, 0);
  // The list must really have items before the picture is opened, since they are where its pages
  // come from.
  ASSERT_FALSE(w->filelist_window->view->items.empty());
  const path_t picture = make(dir + L"\\pic.png");
  ASSERT_EQ(open(picture), "done");
  EXPECT_EQ(w->layout, 2);
  g_t::viewer_view_t* v = w->viewer_window->view.get();
  ASSERT_LT(v->page, static_cast<int>(v->items.size()));
  EXPECT_STREQ(v->items[v->page]->path.path.c_str(), picture.path.c_str());
  EXPECT_GT(v->items.size(), 1u) << "the folder's other pictures are pages too";
  // Leaves the shared viewer without pages; a later test expects to find it empty.
  v->reset();
  w->change_layout(0);
}

TEST_F(main_window_open, an_archive_member_no_pane_takes_fails_without_a_shell_call) {
  path_t member;
  std::wstring archive = dir + L"\\box.zip";
  member.path.assign((archive + L"\\inner.bat").c_str());
  // Counts the archive's path and the backslash after it, so the rest is the member's name: for
  // C:\t\box.zip, 12 characters long, it is 13. The archive itself is never written.
  member.container_len = static_cast<uint32_t>(archive.size() + 1);
  member.disp_name.assign(L"inner.bat");
  // The player ignores .bat through the list set in SetUp, and a member inside an archive is no
  // file the shell could be handed, so the open has to fail.
  EXPECT_EQ(open(member), "failed");
  EXPECT_TRUE(g_shell_calls.empty());
}

TEST_F(main_window_open, a_pane_that_fails_leaves_the_layout_as_it_was) {
  // Alone in its folder, so the viewer has no other picture to show either.
  ::CreateDirectoryW((dir + L"\\alone").c_str(), nullptr);
  std::wstring gone = dir + L"\\alone\\gone.png";
  // The file exists only while its path is made; the path then names something that is gone.
  g_t::test::write_file_bytes(gone, "png");
  path_t path = make(gone);
  ::DeleteFileW(gone.c_str());
  // Starts in the player, so a wrong switch to the viewer would show as layout 2.
  w->change_layout(4);
  EXPECT_EQ(open(path), "failed");
  EXPECT_EQ(w->layout, 4);
  EXPECT_TRUE(w->viewer_window->view->items.empty());

  // With the player's fall-back, media that cannot start goes to the viewer, which fails here too.
  player_test::play_through_paused_stand_in("9 u32:0\n");  // as the playback program answers a gone file
  main_window_t* target = w;
  // The true asks for the fall-back to the viewer. The lambda is mutable because the call takes a
  // pointer to its copy of the path.
  EXPECT_EQ(run_op(w, [target, path]() mutable { target->open_player_path_async(&path, true); }), "failed");
  // Put back so that later opens find a playback that works.
  player_test::play_through_paused_stand_in();
  EXPECT_EQ(w->layout, 4);
  w->change_layout(0);
}

TEST_F(main_window_open, the_shell_runs_a_file_no_pane_takes_in_its_own_folder) {
  // The only test that runs a file for real, so the recorder from SetUp is taken out.
  g_t::g_shell_open = saved_shell_open;
  std::wstring marker = dir + L"\\marker.txt";
  // The script names marker.txt without a folder, so the file turns up in dir only if the shell
  // started the script there.
  g_t::test::write_file_bytes(dir + L"\\write_marker.bat", "@echo ran> marker.txt\r\n");
  EXPECT_EQ(open(make(dir + L"\\write_marker.bat")), "done");
  // The script runs in a process of its own and may still be working when the open reports "done",
  // hence the polling for up to 30 seconds.
  EXPECT_TRUE(g_t::test::wait_until(30000, [&] { return ::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }));
}

}  // namespace
