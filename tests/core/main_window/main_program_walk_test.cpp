// The real main program, with its real helper processes, walked through as a person uses it on a folder
// of pictures, an archive of pages, sounds and naturally numbered subfolders: list the folder in each
// view mode, sort it, open a picture and turn pages in the archive, play a sound and hear it, change a
// number setting, lose the playback process and the plug-in host on the way, quit, start again and find
// what was left. Input goes in as keys and menu commands posted to the program's windows, and as a drag
// of files from another program through the system's drag loop; results are read from window titles,
// the program's windows, the files it writes and the null sink's monitor. Each step leaves a screenshot
// beside the test (walk_*.bmp). Test thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/sound_capture.h"
#include "tests/support/ui_test_support.h"
#include "tests/ui/dnd_support.h"

namespace {

using g_t::test::file_holds_text;
using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::title_of;
using g_t::test::visible_child;
using g_t::test::wait_until;

// Commands of the menus and tool strips, as a click on their rows sends them to the main window.
constexpr int icon_mode = 1030, list_mode = 1031, report_mode = 1032;  // the file list's view modes
constexpr int sort_name_ascending = 1035, sort_name_descending = 1036;
constexpr int folder_up = 1029;
constexpr int open_selection_in_viewer = 1055;
constexpr int filer_from_viewer = 2001, filer_from_player = 3001;
constexpr int next_page = 2009;  // one page on
constexpr int settings = 10;
constexpr short no_point = -32000;  // a command from the keyboard or a menu, not from a point

// The fixture's tones play at 12000; a quarter of that is surely the tone, not noise.
constexpr double tone_level = 3000;

// The generated folder, as the Windows side sees it.
std::wstring generated_tree() {
  std::wstring path = L"Z:" + g_t::test::widen(VELKIN_WALK_TREE);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Copies the folder `from` with everything in it into the folder `into`.
bool copy_tree(const std::wstring& from, const std::wstring& into) {
  std::wstring source = from, target = into;
  source.push_back(L'\0');  // double-NUL-terminated lists
  target.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_COPY;
  op.pFrom = source.c_str();
  op.pTo = target.c_str();
  op.fFlags = FOF_NO_UI;
  return ::SHFileOperationW(&op) == 0;
}

bool begins_with(const std::wstring& text, const std::wstring& start) { return text.compare(0, start.size(), start) == 0; }

// A drag that lets the system's loop enter the window under the cursor and drag over it a few times,
// then drops.
class dropping_source_t : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown && riid != IID_IDropSource) return *out = nullptr, E_NOINTERFACE;
    *out = static_cast<IDropSource*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the caller's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    return ++asked_ < 4 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int asked_ = 0;
};

// Files dragged from another program, as from the desktop's file manager (which offers copy, move and
// link), and dropped at `at` on the screen; the effect the window there chose, 0 when it refused.
DWORD drop_files_at(POINT at, const std::vector<std::wstring>& files) {
  EXPECT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  ::SetCursorPos(at.x, at.y);
  auto* data = new g_t::test::foreign_data_object_t();
  data->set_files(files);
  dropping_source_t source;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      ::DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  data->Release();
  ::OleUninitialize();
  return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

// The share of what the screen shows where `window` lies that is pure red, as red.bmp is.
double red_share(HWND window) {
  RECT area = {};
  ::GetWindowRect(window, &area);
  const g_t::test::capture_t shot = g_t::test::capture_screen(area);
  const size_t red = static_cast<size_t>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](uint32_t p) {
    return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 50 && (p & 255) < 50;
  }));
  return shot.pixels.empty() ? 0 : double(red) / double(shot.pixels.size());
}

// The page the position memory ("viewer_cm.bin") keeps for the folder whose key ends with `folder`;
// empty when it keeps none.
std::wstring remembered_page(const std::wstring& file, const std::wstring& folder) {
  const std::string bytes = g_t::test::read_file_bytes(file);
  g_t::byte_reader_t in(bytes.data(), bytes.size());
  uint32_t version = 0, count = 0;
  if (!in.read_value(version) || !in.read_value(count)) return {};
  for (uint32_t i = 0; i < count; ++i) {
    std::wstring key, unique, name;
    uint32_t search = 0;
    if (!in.read_text(key) || !in.read_text(unique) || !in.read_text(name) || !in.read_value(search)) return {};
    if (key.size() >= folder.size() && key.compare(key.size() - folder.size(), folder.size(), folder) == 0) return name;
  }
  return {};
}

// One run of the program on the sandbox's copy of the tree, and the screenshots of the whole walk.
class walk_t {
 public:
  walk_t(const sandbox_t& box, const std::wstring& tree) : box_(box), tree_(tree) {}

  // Starts the program on the tree; true once its window shows the tree's name.
  bool start() {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    if (!program_.start(exe, L"\"" + exe + L"\" \"" + tree_ + L"\"")) return false;
    return wait_until(60000, [&] {
      frame_ = g_t::test::visible_window_of(program_.id(), L"main_window_t");
      return frame_ && !g_t::test::visible_window_of(program_.id(), L"progress_t") && title_of(frame_) == L"walk_tree";
    });
  }

  // What the screen shows of the main window, or of `window`, as walk_<nn>_<name>.bmp.
  void shot(const char* name, HWND window = nullptr) {
    static int step = 0;
    ::Sleep(700);  // lets the panes draw what the step changed; nothing is judged from it
    char file[96];
    wsprintfA(file, "walk_%02d_%s.bmp", ++step, name);
    RECT area = {};
    ::GetWindowRect(window ? window : frame_, &area);
    EXPECT_TRUE(g_t::test::capture_screen(area).save_bmp(g_t::get_module_dir() + g_t::test::widen(file))) << file;
  }

  void command(int id, LPARAM at = MAKELPARAM(no_point, no_point)) { ::PostMessageW(frame_, WM_COMMAND, id, at); }

  // A key pressed and let go over the file list, or over `view`, in the order the keyboard would
  // queue it.
  void key(UINT vk, HWND view = nullptr) {
    if (!view) view = file_list();
    ::PostMessageW(view, WM_KEYDOWN, vk, 1);
    ::PostMessageW(view, WM_KEYUP, vk, 0xC0000001);
  }
  void type(const std::wstring& text) {
    ::Sleep(1100);  // what was typed before no longer counts, as when a person pauses
    for (wchar_t c : text) ::PostMessageW(file_list(), WM_CHAR, c, 1);
  }
  // Home, then the name typed to select the next item after the first that begins with it (the first
  // itself when none other does), then Enter; without a name the first item opens.
  void open_item(const std::wstring& name) {
    key(VK_HOME);
    if (!name.empty()) type(name);
    key(VK_RETURN);
  }

  // Presses `keys` until `done` holds, a few times at most: a folder's name shows before its items are
  // in, and keys that reach a list still empty do nothing.
  template <class Keys, class Done>
  bool press_until(Keys keys, Done done) {
    for (int i = 0; i < 6; ++i) {
      keys();
      if (wait_until(10000, done)) return true;
    }
    return false;
  }
  template <class Done>
  bool open_until(const std::wstring& name, Done done) {
    return press_until([&] { open_item(name); }, done);
  }
  bool open_until_title(const std::wstring& name, const std::wstring& title) {
    return open_until(name, [&] { return begins_with(title_of(frame_), title); });
  }

  bool title_begins(const std::wstring& start, DWORD ms = 30000) {
    return wait_until(ms, [&] { return begins_with(title_of(frame_), start); });
  }
  HWND file_list() const { return visible_child(frame_, L"filelist_view_t"); }
  HWND playlist() const { return visible_child(frame_, L"playlist_view_t"); }
  HWND viewer() const { return visible_child(frame_, L"viewer_view_t"); }
  bool viewer_shown(DWORD ms = 30000) {
    return wait_until(ms, [&] { return viewer() != nullptr; });
  }
  bool file_list_shown(DWORD ms = 30000) {
    return wait_until(ms, [&] { return file_list() != nullptr; });
  }

  // A message round trip to the main window; false when it does not come back within a minute (a hang).
  bool answers() {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
  }

  // Closes the main window and waits for the program's end, and for its saver's, which writes the state
  // files last; the program's exit code, or -1 when it did not end.
  long quit() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    return wait_for_end();
  }

  // The same, the way a person closes it: a click on the close box of the window's caption; -2 when it
  // has none.
  long quit_by_close_box() {
    if (!g_t::test::click_close_box(frame_)) return -2;
    return wait_for_end();
  }

  long wait_for_end() {
    DWORD code = 0;
    if (!program_.wait(60000, &code)) return -1;
    EXPECT_TRUE(wait_until(60000, [&] {
      return g_t::test::processes_running(box_.dir(), L"velkin_player_saver.exe").empty();
    }));
    return static_cast<long>(code);
  }

  DWORD id() const { return program_.id(); }

 private:
  const sandbox_t& box_;
  std::wstring tree_;
  process_t program_;
  HWND frame_ = nullptr;
};

// Ends every process of `exe_name` started from the sandbox; how many there were.
size_t kill_all(const sandbox_t& box, const wchar_t* exe_name) {
  const std::vector<DWORD> ids = g_t::test::processes_running(box.dir(), exe_name);
  for (DWORD id : ids) {
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    ::TerminateProcess(process, 99);
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
  }
  return ids.size();
}

// A playlist row is about 21 pixels high at 96 dpi: its 18-pixel font's text with 2 pixels above and
// below.
constexpr int playlist_row = 21;

// Drops `files` into "<Playlist>", the playlist's root, which shows its first row: the Right key opens
// it, and "<Temporary>" (this window's own list, never kept) shows below it, then what the list holds
// ("sample" in a new profile) or its end row. A point on the line between the second and the third row
// (within a quarter row of it, whatever the exact height) drops before the third, at the root's level.
// Retried while the rows are still coming.
bool add_to_playlist_root(walk_t& walk, HWND playlist, const std::vector<std::wstring>& files) {
  walk.key(VK_RIGHT, playlist);
  EXPECT_TRUE(walk.answers());
  for (int i = 0; i < 10; ++i) {
    RECT view = {};
    ::GetWindowRect(playlist, &view);
    const POINT at = {(view.left + view.right) / 2, view.top + 2 * playlist_row + 1};
    if (drop_files_at(at, files) == DROPEFFECT_LINK) return true;
    ::Sleep(500);
  }
  return false;
}

// Plays the sound file whose name begins with `name` from the file list (which shows its folder) and
// waits until the sink's monitor has heard a tone of `frequency` to its end.
void play_and_hear(walk_t& walk, const std::wstring& name, double frequency) {
  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_TRUE(walk.open_until_title(name, name)) << "the player shows what it plays";
  EXPECT_TRUE(capture.wait_for_tone_to_end(frequency, tone_level, 60000)) << frequency << " Hz was not heard";
}

TEST(main_program_walk, a_person_looks_around_plays_and_views_changes_a_setting_and_finds_it_all_again) {
  sandbox_t box("walk");
  box.install_main_program_and_playback();
  box.use_wasapi_output();
  const std::wstring config = box.user_dir() + L"config.ini";
  ASSERT_TRUE(copy_tree(generated_tree(), g_t::without_long_prefix(box.dir())));
  const std::wstring tree = g_t::without_long_prefix(box.dir()) + L"walk_tree";
  ASSERT_NE(::GetFileAttributesW((tree + L"\\comic.zip").c_str()), INVALID_FILE_ATTRIBUTES);

  {
    walk_t walk(box, tree);
    ASSERT_TRUE(walk.start());
    walk.shot("start");

    // The folder in each view mode.
    const struct {
      int command;
      const char* shot;
    } modes[] = {{icon_mode, "icons"}, {list_mode, "list"}, {report_mode, "report"}};
    for (const auto& m : modes) {
      walk.command(m.command);
      EXPECT_TRUE(walk.answers());
      walk.shot(m.shot);
    }

    // Sorted by name both ways, the numbered folders follow their numbers: "disc 10" comes after
    // "disc 2", the second "disc" folder going down is "disc 2" either way.
    const struct {
      int command;
      const wchar_t* third;  // the folder two rows below "disc 1" / one below "disc 10"
      int downs;
      const char* shot;
    } sorts[] = {{sort_name_ascending, L"disc 10", 2, "sorted_by_name"},
                 {sort_name_descending, L"disc 2", 1, "sorted_by_name_descending"}};
    for (const auto& s : sorts) {
      SCOPED_TRACE(s.shot);
      walk.command(s.command);
      EXPECT_TRUE(walk.press_until(
          [&] {
            walk.key(VK_HOME);
            walk.type(L"disc");
            for (int i = 0; i < s.downs; ++i) walk.key(VK_DOWN);
            walk.key(VK_RETURN);
          },
          [&] { return walk.title_begins(s.third, 0); }));
      walk.shot(s.shot);
      walk.command(folder_up);
      ASSERT_TRUE(walk.title_begins(L"walk_tree"));
    }
    walk.command(sort_name_ascending);

    // Two sounds dragged in from another program onto the playlist.
    const std::wstring music = tree + L"\\music\\";
    HWND playlist = walk.playlist();
    ASSERT_NE(playlist, nullptr);
    EXPECT_TRUE(add_to_playlist_root(walk, playlist, {music + L"tone 440.wav", music + L"tone 880.wav"}));
    walk.shot("playlist_added");

    // A picture: the archive opens as a folder of pages, its first page in the viewer, three pages on.
    ASSERT_TRUE(walk.open_until_title(L"comic", L"comic"));
    walk.shot("archive_listed");
    ASSERT_TRUE(walk.open_until(L"", [&] { return walk.viewer_shown(0); }));
    walk.shot("viewer_first_page");
    for (int i = 0; i < 3; ++i) walk.command(next_page);
    EXPECT_TRUE(walk.answers());
    walk.shot("viewer_turned");

    // A sound through the "Wasapi: " output, heard on the sink's monitor.
    walk.command(filer_from_viewer);
    ASSERT_TRUE(walk.file_list_shown());
    walk.command(folder_up);
    ASSERT_TRUE(walk.title_begins(L"walk_tree"));
    ASSERT_TRUE(walk.open_until_title(L"music", L"music"));
    ASSERT_NO_FATAL_FAILURE(play_and_hear(walk, L"tone 440", 440));
    walk.shot("playing");

    // The playback process and the plug-in host end while a sound plays: the window keeps answering,
    // the next sound plays and the next picture shows, through processes started anew.
    walk.command(filer_from_player);
    ASSERT_TRUE(walk.file_list_shown());
    ASSERT_TRUE(walk.open_until_title(L"tone 880", L"tone 880"));
    ASSERT_TRUE(wait_until(30000, [&] {
      return !g_t::test::processes_running(box.dir(), L"velkin_player_player.exe").empty();
    }));
    EXPECT_GT(kill_all(box, L"velkin_player_player.exe"), 0u);
    kill_all(box, L"velkin_player_susie_host.exe");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(walk.answers()) << "round trip " << i;
    walk.shot("helpers_killed");
    walk.command(filer_from_player);
    ASSERT_TRUE(walk.file_list_shown());
    EXPECT_TRUE(walk.answers());
    ASSERT_NO_FATAL_FAILURE(play_and_hear(walk, L"tone 440", 440));
    walk.command(filer_from_player);
    ASSERT_TRUE(walk.file_list_shown());
    walk.command(folder_up);
    ASSERT_TRUE(walk.title_begins(L"walk_tree"));
    EXPECT_TRUE(walk.open_until(L"red", [&] { return walk.viewer_shown(0); }));
    EXPECT_TRUE(wait_until(30000, [&] {
      return !g_t::test::processes_running(box.dir(), L"velkin_player_susie_host.exe").empty();
    })) << "no plug-in host decodes the next picture";
    // The spread reaches the screen, not only the view's buffer: red.bmp takes a good part of the view.
    EXPECT_TRUE(wait_until(10000, [&] { return red_share(walk.viewer()) > 0.05; }))
        << "red share " << red_share(walk.viewer());
    walk.shot("picture_after_kill");
    walk.command(filer_from_viewer);
    ASSERT_TRUE(walk.file_list_shown());

    // A number setting typed into its field, then OK.
    walk.command(settings);
    HWND settings_window = nullptr;
    ASSERT_TRUE(wait_until(30000, [&] {
      return (settings_window = g_t::test::visible_window_of(walk.id(), L"config_window_t")) != nullptr;
    }));
    // The viewer's time-out page: the second page of the fourth group in the page tree.
    HWND pages = ::FindWindowExW(settings_window, nullptr, WC_TREEVIEWW, nullptr);
    ASSERT_NE(pages, nullptr);
    LPARAM group = ::SendMessageW(pages, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    for (int i = 0; i < 3; ++i) group = ::SendMessageW(pages, TVM_GETNEXTITEM, TVGN_NEXT, group);
    const LPARAM page = ::SendMessageW(pages, TVM_GETNEXTITEM, TVGN_NEXT,
                                       ::SendMessageW(pages, TVM_GETNEXTITEM, TVGN_CHILD, group));
    ASSERT_NE(page, 0);
    ::SendMessageW(pages, TVM_SELECTITEM, TVGN_CARET, page);
    HWND pane = ::FindWindowExW(settings_window, nullptr, L"config_pain_viewer_timeout_t", nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(wait_until(10000, [&] { return ::IsWindowVisible(pane) != FALSE; })) << "the page shows";
    HWND field = ::FindWindowExW(pane, nullptr, L"dragging_input_t", nullptr);
    ASSERT_NE(field, nullptr);
    ::SendMessageW(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    HWND edit = ::GetWindow(field, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    for (wchar_t c : std::wstring(L"37")) ::SendMessageW(edit, WM_CHAR, c, 1);
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    walk.shot("setting_typed", settings_window);
    HWND ok = ::FindWindowExW(settings_window, nullptr, L"BUTTON", L"OK");
    ASSERT_NE(ok, nullptr);
    ::PostMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_TRUE(wait_until(30000, [&] { return !::IsWindow(settings_window); }));
    EXPECT_EQ(::GetPrivateProfileIntW(L"viewer", L"viewer_timeout", 0, config.c_str()), 37u);

    // The last window in use closed with its close box, the spare built long ago: the program ends
    // with 0 and what follows finds everything it stored on the way.
    EXPECT_EQ(walk.quit_by_close_box(), 0);
  }
  const std::wstring memory = box.user_dir() + L"viewer_cm.bin";
  const std::wstring left_at = remembered_page(memory, L"comic.zip");
  EXPECT_EQ(left_at, L"p4.png");
  EXPECT_EQ(::GetPrivateProfileIntW(L"filelist", L"filelist_mode", 0, config.c_str()), 2u) << "report mode";
  const std::wstring playlist_file = box.user_dir() + L"playlist.bin";
  for (const wchar_t* name : {L"tone 440.wav", L"tone 880.wav"})
    EXPECT_TRUE(file_holds_text(playlist_file, name)) << "the playlist keeps " << name;

  // Started again, the archive opens in the viewer where it was left, and the setting is as it was.
  {
    walk_t walk(box, tree);
    ASSERT_TRUE(walk.start());
    walk.shot("restarted");
    ASSERT_TRUE(walk.press_until(
        [&] {
          walk.key(VK_HOME);
          walk.type(L"comic");
          walk.command(open_selection_in_viewer);
        },
        [&] { return walk.viewer_shown(0); }));
    EXPECT_TRUE(walk.title_begins(L"comic"));
    walk.shot("archive_reopened");

    // The playlist as left: "<Playlist>" opened, the row below "<Temporary>" is the first sound added
    // before the restart, and Enter plays it.
    walk.command(filer_from_viewer);
    ASSERT_TRUE(walk.file_list_shown());
    HWND playlist = walk.playlist();
    ASSERT_NE(playlist, nullptr);
    walk.key(VK_RIGHT, playlist);
    EXPECT_TRUE(walk.answers());
    ::Sleep(1000);  // the rows of the opened list come in on the program's own time
    g_t::test::sound_capture_t capture;
    ASSERT_TRUE(capture.start());
    EXPECT_TRUE(walk.press_until(
        [&] {
          for (int i = 0; i < 3; ++i) walk.key(VK_UP, playlist);
          for (int i = 0; i < 2; ++i) walk.key(VK_DOWN, playlist);
          walk.key(VK_RETURN, playlist);
        },
        [&] { return walk.title_begins(L"tone 440", 0); }));
    EXPECT_TRUE(capture.wait_for_tone_to_end(440, tone_level, 60000)) << "the playlist's entry was not heard";
    walk.shot("playlist_entry_playing");
    EXPECT_EQ(walk.quit(), 0);
  }
  // A viewer that came back at the first page would have remembered that one on closing.
  EXPECT_EQ(remembered_page(memory, L"comic.zip"), left_at);
  EXPECT_TRUE(file_holds_text(playlist_file, L"tone 880.wav"));
  EXPECT_EQ(::GetPrivateProfileIntW(L"viewer", L"viewer_timeout", 0, config.c_str()), 37u);
}

}  // namespace
