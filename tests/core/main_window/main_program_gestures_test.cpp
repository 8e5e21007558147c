// The real main program driven by a person's mouse and keyboard only: every gesture goes in through
// SendInput as Windows delivers it (so a window class without double clicks gets two clicks, as it would
// from a real mouse), and each is judged by what the program then shows: which pane is shown, the window's
// title, the highlighted items, pop-up windows, the sound on the session's null sink. One program start on
// a folder of pictures, a sub-folder, a sound and a ZIP serves every gesture in turn. Test thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/handles.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/picture_file.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::test::capture_t;
using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::title_of;
using g_t::test::visible_child;
using g_t::test::wait_until;

// The pictures' colours: each thumbnail is found on the screen by its colour.
constexpr uint32_t red = 0xE02020, green = 0x20C020, yellow = 0xE0E020, magenta = 0xE020E0;
// The fixture tone plays at a quarter of full scale; a quarter of that is surely the tone.
constexpr double tone_level = 2000;

bool begins_with(const std::wstring& text, const std::wstring& start) { return text.compare(0, start.size(), start) == 0; }

RECT screen_rect(HWND window) {
  RECT r = {};
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// --- Real input -----------------------------------------------------------------------------------------

INPUT mouse_input(DWORD flags, DWORD data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  in.mi.mouseData = data;
  return in;
}

INPUT key_input(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

void send(std::vector<INPUT> inputs) { ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)); }

// The pointer moved to `to` as a mouse moves it; returns once the system reports it there.
void move_to(POINT to) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in = mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
  // Normalised coordinates that the system maps back onto exactly this pixel.
  in.mi.dx = (to.x * 65536 + w - 1) / w;
  in.mi.dy = (to.y * 65536 + h - 1) / h;
  send({in});
  EXPECT_TRUE(wait_until(2000, [&] {
    POINT now = {};
    ::GetCursorPos(&now);
    return now.x == to.x && now.y == to.y;
  })) << "the pointer did not reach " << to.x << "," << to.y;
}

struct button_t {
  DWORD down, up, data;
};
const button_t left_button = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0};
const button_t right_button = {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0};
const button_t middle_button = {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0};
const button_t back_button = {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1};
const button_t forward_button = {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2};

void click(POINT at, const button_t& b = left_button) {
  move_to(at);
  send({mouse_input(b.down, b.data), mouse_input(b.up, b.data)});
}

// Two clicks in quick succession at one point, as a person double-clicks.
void double_click(POINT at, const button_t& b = left_button) {
  move_to(at);
  send({mouse_input(b.down, b.data), mouse_input(b.up, b.data), mouse_input(b.down, b.data),
        mouse_input(b.up, b.data)});
}

void wheel(POINT at, int delta) {
  move_to(at);
  send({mouse_input(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta))});
}

// Pressed at `from`, moved to `to` in steps (each step lets the program see the move), released there.
void drag(POINT from, POINT to) {
  move_to(from);
  send({mouse_input(MOUSEEVENTF_LEFTDOWN)});
  ::Sleep(100);
  for (int i = 1; i <= 10; ++i) {
    move_to({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    ::Sleep(30);
  }
  ::Sleep(200);
  send({mouse_input(MOUSEEVENTF_LEFTUP)});
}

void press_key(WORD vk) { send({key_input(vk, false), key_input(vk, true)}); }

// --- What the screen shows ------------------------------------------------------------------------------

bool near_colour(uint32_t pixel, uint32_t rgb) {
  return std::abs(g_t::test::red(pixel) - g_t::test::red(rgb)) < 40 &&
         std::abs(g_t::test::green(pixel) - g_t::test::green(rgb)) < 40 &&
         std::abs(g_t::test::blue(pixel) - g_t::test::blue(rgb)) < 40;
}

// The screen rectangle where `window`'s client area shows colour `rgb` (the bounds of its pixels); empty
// when fewer than 200 pixels have it.
RECT find_colour(HWND window, uint32_t rgb) {
  const RECT area = screen_rect(window);
  const capture_t shot = g_t::test::capture_screen(area);
  RECT found = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int count = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (near_colour(shot.at(x, y), rgb)) {
        ++count;
        found = {std::min<LONG>(found.left, x), std::min<LONG>(found.top, y), std::max<LONG>(found.right, x + 1),
                 std::max<LONG>(found.bottom, y + 1)};
      }
  if (count < 200) return {};
  ::OffsetRect(&found, area.left, area.top);
  return found;
}

// --- The program ----------------------------------------------------------------------------------------

class gestures_t {
 public:
  explicit gestures_t(const sandbox_t& box) : box_(box) {}

  bool start(const std::wstring& folder) {
    const std::wstring exe = box_.dir() + L"velkin_player_x86.exe";
    if (!program_.start(exe, L"\"" + exe + L"\" \"" + folder + L"\"")) return false;
    return wait_until(60000, [&] {
      frame_ = g_t::test::visible_window_of(program_.id(), L"main_window_t");
      return frame_ && !g_t::test::visible_window_of(program_.id(), L"progress_t") && title() == L"gestures";
    });
  }

  std::wstring title() const { return title_of(frame_); }
  bool title_becomes(const std::wstring& start, DWORD ms = 20000) const {
    return wait_until(ms, [&] { return begins_with(title(), start); });
  }
  HWND frame() const { return frame_; }
  HWND file_list() const { return visible_child(frame_, L"filelist_view_t"); }
  HWND viewer() const { return visible_child(frame_, L"viewer_view_t"); }
  HWND player() const { return visible_child(frame_, L"player_view_t"); }
  HWND tree() const { return visible_child(frame_, L"tree_view_t"); }
  HWND playlist() const { return visible_child(frame_, L"playlist_view_t"); }
  bool shows(HWND (gestures_t::*pane)() const, DWORD ms = 20000) const {
    return wait_until(ms, [&] { return (this->*pane)() != nullptr; });
  }
  DWORD id() const { return program_.id(); }
  // Closed as a person closes it, by its window: a program ended from outside leaves its playback
  // processes behind, which hold the test's output open. Its helpers end with it; one still running
  // 30 s later is named, and ended so that it holds the test's output no longer.
  bool close() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    DWORD code = 0xFFFF;
    if (!program_.wait(30000, &code) || code != 0) return false;
    if (wait_until(30000, [&] { return g_t::test::processes_running(box_.dir()).empty(); })) return true;
    for (DWORD id : g_t::test::processes_running(box_.dir())) {
      g_t::handle_t process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id));
      wchar_t name[MAX_PATH] = {};
      DWORD size = MAX_PATH;
      if (process.valid()) ::QueryFullProcessImageNameW(process.get(), 0, name, &size);
      ADD_FAILURE() << "still running after the program's end: " << testing::PrintToString(std::wstring(name)) << " (" << id << ")";
      if (process.valid()) ::TerminateProcess(process.get(), 99);
    }
    return false;
  }

  void shot(const char* name) {
    const std::string file = std::string("gestures_") + name + ".bmp";
    RECT area = {};
    ::GetWindowRect(frame_, &area);
    g_t::test::capture_screen(area).save_bmp(g_t::get_module_dir() + g_t::test::widen(file));
  }

 private:
  const sandbox_t& box_;
  process_t program_;
  HWND frame_ = nullptr;
};

bool copy_file(const std::wstring& from, const std::wstring& to) { return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE; }

std::wstring generated_tree() {
  std::wstring path = L"Z:" + g_t::test::widen(VELKIN_WALK_TREE);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Whether a pixel is drawn in the theme's hover blue: the tree's current row, a selected item.
bool hover_blue(uint32_t p) {
  return g_t::test::blue(p) > 100 && g_t::test::red(p) < 40 && g_t::test::green(p) > 40 && g_t::test::green(p) < 130;
}

bool light(uint32_t p) { return g_t::test::red(p) > 180 && g_t::test::green(p) > 180 && g_t::test::blue(p) > 180; }

// Whether the screen shows the hover blue at `at`: the highlight of a selected item.
bool lit_at(POINT at) { return hover_blue(g_t::test::capture_screen({at.x, at.y, at.x + 1, at.y + 1}).at(0, 0)); }

// The rows of `window` (each `row_height` high from its top) that hold a line of text: several pixel
// rows of light pixels, away from its left and right edges (a dotted frame there is no text).
int text_rows(HWND window, int row_height) {
  const capture_t shot = g_t::test::capture_screen(screen_rect(window));
  int rows = 0;
  for (int top = 0; top + row_height <= shot.height; top += row_height) {
    int lines = 0;
    for (int y = top; y < top + row_height; ++y) {
      int count = 0;
      for (int x = 8; x < shot.width - 8; ++x) count += light(shot.at(x, y));
      lines += count >= 3;
    }
    rows += lines >= 4;
  }
  return rows;
}

// The lowest band of `tree` drawn in the hover blue across most of its width, in screen coordinates:
// the current folder's row (rows of its ancestors above it may be lit too); empty when none shows.
RECT current_tree_row(HWND tree) {
  const RECT area = screen_rect(tree);
  const capture_t shot = g_t::test::capture_screen(area);
  RECT found = {};
  for (int y = 0; y < shot.height; ++y) {
    int count = 0;
    for (int x = 0; x < shot.width; ++x) count += hover_blue(shot.at(x, y));
    if (count < shot.width / 2) continue;
    if (y != found.bottom) found = {0, y, shot.width, y};  // a new band begins
    found.bottom = y + 1;
  }
  if (found.bottom == 0) return {};
  ::OffsetRect(&found, area.left, area.top);
  return found;
}

// The middle of the first line of text below `picture` (screen coordinates), within 120 pixels: a
// thumbnail's name. Its row may be taller than the picture (a portrait neighbour makes it so), so the
// name lies no fixed distance below. 0 when no text shows there.
int name_line_below(const RECT& picture) {
  const capture_t shot = g_t::test::capture_screen({picture.left, picture.bottom, picture.right, picture.bottom + 120});
  int first = -1, last = -1;
  for (int y = 0; y < shot.height; ++y) {
    int count = 0;
    for (int x = 0; x < shot.width; ++x) count += light(shot.at(x, y));
    if (count >= 2) {
      if (first < 0) first = y;
      last = y;
    } else if (first >= 0) {
      break;
    }
  }
  return first < 0 ? 0 : picture.bottom + (first + last) / 2;
}

// The triangle that opens and closes the tree's row `band` (screen coordinates): the leftmost light
// pixels of the row, left of its icon and label.
POINT tree_triangle(HWND tree, const RECT& band) {
  const RECT area = screen_rect(tree);
  const capture_t shot = g_t::test::capture_screen(area);
  int left = shot.width;
  for (int y = band.top - area.top; y < band.bottom - area.top && y < shot.height; ++y)
    for (int x = 0; x < left; ++x)
      if (light(shot.at(x, y))) left = x;
  return {area.left + left + 3, (band.top + band.bottom) / 2};
}

// The visible pop-up windows of the program: menus of the system and of the program itself.
std::vector<HWND> menus_of(DWORD process) {
  std::vector<HWND> found = g_t::test::visible_windows_of(process, L"#32768");
  for (HWND w : g_t::test::visible_windows_of(process, L"popupmenu_t")) found.push_back(w);
  return found;
}

// Where the folder's items show as 128-pixel thumbnails: the three photos found by their colours, the
// other items by the grid the photos lie on (the list holds, in name order, "pages.zip" and "sub" (folders
// first), then "music.wav", "photo 1.png", "photo 2.png" and "photo 3.png").
struct items_t {
  RECT photo[3] = {};
  int name_y[3] = {};  // the middle of each photo's name
  int pitch = 0;        // from one column to the next
  POINT thumb(int i) const { return centre(photo[i]); }
  POINT name(int i) const { return {photo[i].left + 15, name_y[i]}; }  // names begin at the picture's left
  POINT music() const { return {thumb(0).x - pitch, thumb(0).y}; }
  POINT sub() const { return {thumb(0).x - 2 * pitch, thumb(0).y}; }
  // Inside the highlight box of photo i, above its picture (a 4:3 picture leaves room in its square).
  POINT box(int i) const { return {centre(photo[i]).x, photo[i].top - 6}; }
};

class gestures_test : public ::testing::Test {
 protected:
  void SetUp() override {
    g_t::test::init_com();
    box_.install_main_program_and_playback();
    box_.use_wasapi_output();
    const std::wstring config = box_.user_dir() + L"config.ini";
    ::WritePrivateProfileStringW(L"mw", L"mw_width", L"1200", config.c_str());
    ::WritePrivateProfileStringW(L"mw", L"mw_height", L"900", config.c_str());
    ::WritePrivateProfileStringW(L"filelist", L"filelist_pos", L"3", config.c_str());  // 128-pixel thumbnails

    folder_ = g_t::without_long_prefix(box_.dir()) + L"gestures";
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder_ + L"\\sub").c_str(), nullptr));
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(g_t::test::write_label_png(folder_ + L"\\photo " + std::to_wstring(i + 1) + L".png", 320, 240,
                                             photo_colours[i], std::to_wstring(i + 1)));
    ASSERT_TRUE(g_t::test::write_label_png(folder_ + L"\\sub\\inside.png", 320, 240, magenta, L"d"));
    ASSERT_TRUE(playback_test::write_file(folder_ + L"\\music.wav", playback_test::test_tone_wav(60)));
    ASSERT_TRUE(copy_file(generated_tree() + L"\\comic.zip", folder_ + L"\\pages.zip"));
    // "sub" pinned (the pin list's file: version 1, then the count and each path): the folder tree shows
    // it as a row of its own right below the rows that lead to the folder.
    const std::wstring sub = folder_ + L"\\sub";
    g_t::byte_vector_t pins;
    g_t::append_u32(pins, 1);
    g_t::append_u32(pins, 1);
    g_t::append_sized_text(pins, sub.c_str(), sub.size());
    g_t::test::write_file_bytes(box_.user_dir() + L"pin.bin", std::string(pins.begin(), pins.end()));
  }

  // Runs one gesture's row; its failures are listed at the end by name, with a screenshot each.
  void row(const char* name, const std::function<void()>& body) {
    SCOPED_TRACE(name);
    std::printf("row: %s\n", name);  // a row that hangs is named in the log of a time-out
    std::fflush(stdout);
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int before = result->total_part_count();
    body();
    if (result->total_part_count() != before) {
      failed_.push_back(name);
      program_.shot(("failed_" + std::to_string(failed_.size())).c_str());
    }
  }

  // Where the items show now (after a pane change the list lays out anew): once the three thumbnails
  // show at 128 pixels with their names below them, unmoved for half a second. A list still laying out
  // its rows (a row grows when a portrait thumbnail comes in) drops a click that waits for its double
  // click, as it should: what lay under the pointer may have moved.
  items_t locate() {
    items_t items, last;
    DWORD since = ::GetTickCount();
    EXPECT_TRUE(wait_until(20000, [&] {
      HWND list = program_.file_list();
      if (!list) return false;
      for (int i = 0; i < 3; ++i) {
        items.photo[i] = find_colour(list, photo_colours[i]);
        if (items.photo[i].right - items.photo[i].left < 120) return false;
        if (!(items.name_y[i] = name_line_below(items.photo[i]))) return false;
      }
      const bool settled = std::equal(items.photo, items.photo + 3, last.photo,
                                      [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }) &&
                           std::equal(items.name_y, items.name_y + 3, last.name_y);
      if (!settled) {
        last = items;
        since = ::GetTickCount();
      }
      return settled && ::GetTickCount() - since >= 500;
    })) << "the thumbnails do not show";
    items.pitch = items.photo[1].left - items.photo[0].left;
    return items;
  }

  // Whether the viewer shows photo i (its colour fills much of the view).
  bool viewer_shows(int i, DWORD ms = 20000) const {
    return wait_until(ms, [&] {
      HWND viewer = program_.viewer();
      if (!viewer) return false;
      const RECT found = find_colour(viewer, photo_colours[i]);
      return found.right - found.left > 200;
    });
  }

  // Photo i opened in the viewer by a click and Enter, for the rows that start in the viewer.
  void open_in_viewer(int i) {
    if (viewer_shows(i, 0)) return;
    back_to_list();
    click(locate().thumb(i));
    press_key(VK_RETURN);
    ASSERT_TRUE(viewer_shows(i)) << "photo " << i + 1 << " did not open";
  }

  // The file list on the folder again: from the viewer by a double click on it (the binding the
  // viewer's class has always received), from a sub-folder by the back button.
  void back_to_list() {
    if (HWND viewer = program_.viewer()) double_click(centre(screen_rect(viewer)));
    ASSERT_TRUE(program_.shows(&gestures_t::file_list)) << "the file list does not show again";
    if (program_.title() != L"gestures") click(empty_point(), back_button);
    ASSERT_TRUE(program_.title_becomes(L"gestures"));
  }

  // A point of the file list where no item lies: near its bottom right.
  POINT empty_point() const {
    const RECT area = screen_rect(program_.file_list());
    return {area.right - 60, area.bottom - 40};
  }

  // Moves the pointer where it lights nothing: the status bar at the window's bottom.
  void park_pointer() {
    RECT r = {};
    ::GetWindowRect(program_.frame(), &r);
    move_to({(r.left + r.right) / 2, r.bottom - 12});
  }

  static constexpr uint32_t photo_colours[3] = {red, green, yellow};
  sandbox_t box_{"gestures"};
  std::wstring folder_;
  gestures_t program_{box_};
  std::vector<std::string> failed_;
};

TEST_F(gestures_test, each_gesture_of_a_person_does_what_it_is_bound_to) {
  gestures_t& program = program_;
  ASSERT_TRUE(program.start(folder_));
  // The window is brought to the front as a person does, by a click on its caption.
  RECT frame = {};
  ::GetWindowRect(program.frame(), &frame);
  click({(frame.left + frame.right) / 2, frame.top + ::GetSystemMetrics(SM_CYCAPTION) / 2 + 2});
  ASSERT_TRUE(wait_until(5000, [&] { return ::GetForegroundWindow() == program.frame(); }));

  items_t items = locate();
  ASSERT_EQ(items.photo[0].top, items.photo[1].top) << "photos 1 and 2 lie in one row";
  ASSERT_GT(items.pitch, 100);

  row("a double click on a thumbnail opens it in the viewer", [&] {
    double_click(items.thumb(0));
    EXPECT_TRUE(viewer_shows(0));
  });
  row("Right, Left, End and Home turn the viewer's pages", [&] {
    open_in_viewer(0);
    const struct {
      WORD key;
      int photo;
    } keys[] = {{VK_LEFT, 1}, {VK_RIGHT, 0}, {VK_END, 2}, {VK_HOME, 0}};  // pages read from right to left
    for (const auto& k : keys) {
      press_key(k.key);
      EXPECT_TRUE(viewer_shows(k.photo, 10000)) << "key " << k.key;
    }
  });
  row("the wheel over the viewer turns its pages", [&] {
    open_in_viewer(0);
    const POINT middle = centre(screen_rect(program.viewer()));
    wheel(middle, -WHEEL_DELTA);
    EXPECT_TRUE(viewer_shows(1, 10000)) << "down";
    wheel(middle, WHEEL_DELTA);
    EXPECT_TRUE(viewer_shows(0, 10000)) << "up";
  });
  row("a double click on the viewer's picture goes back to the file list", [&] {
    open_in_viewer(0);
    double_click(centre(screen_rect(program.viewer())));
    EXPECT_TRUE(program.shows(&gestures_t::file_list));
  });
  back_to_list();
  items = locate();

  row("a middle click on a thumbnail opens it in the viewer", [&] {
    click(items.thumb(1), middle_button);
    EXPECT_TRUE(viewer_shows(1));
  });
  back_to_list();
  items = locate();

  row("a double click on an item already selected opens it and starts no renaming", [&] {
    click(items.name(2));
    ::Sleep(::GetDoubleClickTime() + 200);  // the next clicks are a double click of their own
    double_click(items.name(2));
    EXPECT_TRUE(viewer_shows(2)) << "no viewer";
    // The rename box is an edit box in the file list's view (the list's search box lies beside it).
    auto renaming = [&] {
      HWND list = program.file_list();
      return list && visible_child(list, L"Edit") != nullptr;
    };
    EXPECT_FALSE(wait_until(::GetDoubleClickTime() * 2, renaming)) << "a rename box shows";
    // Nor does one wait in the list for its return.
    back_to_list();
    EXPECT_FALSE(wait_until(::GetDoubleClickTime() * 2, renaming)) << "a rename box shows in the list";
  });
  if (program.file_list() && visible_child(program.file_list(), L"Edit")) press_key(VK_ESCAPE);  // a rename box left open
  back_to_list();
  items = locate();

  row("a double click on the file list's empty space goes up a folder", [&] {
    click(items.sub());
    press_key(VK_RETURN);
    ASSERT_TRUE(program.title_becomes(L"sub")) << "the folder did not open";
    ASSERT_TRUE(wait_until(10000, [&] {
      const RECT inside = find_colour(program.file_list(), magenta);
      return !::IsRectEmpty(&inside);
    })) << "the folder's picture does not show";
    double_click(empty_point());
    EXPECT_TRUE(program.title_becomes(L"gestures"));
  });
  back_to_list();
  items = locate();

  row("the extra buttons go back and forward in the file list's history", [&] {
    click(items.sub());
    press_key(VK_RETURN);
    ASSERT_TRUE(program.title_becomes(L"sub")) << "the folder did not open";
    click(empty_point(), back_button);
    EXPECT_TRUE(program.title_becomes(L"gestures")) << "back";
    click(empty_point(), forward_button);
    EXPECT_TRUE(program.title_becomes(L"sub")) << "forward";
    click(empty_point(), back_button);
    EXPECT_TRUE(program.title_becomes(L"gestures")) << "back again";
  });
  back_to_list();
  items = locate();

  row("a right click on an item shows its context menu and Escape closes it", [&] {
    click(items.thumb(0), right_button);
    EXPECT_TRUE(wait_until(10000, [&] { return !menus_of(program.id()).empty(); })) << "no menu shows";
    press_key(VK_ESCAPE);
    EXPECT_TRUE(wait_until(10000, [&] { return menus_of(program.id()).empty(); })) << "the menu stays";
  });

  row("a rubber band drawn over two thumbnails selects both", [&] {
    // From empty space below the items, up over photos 1 and 2.
    drag({items.photo[0].left + 4, empty_point().y}, items.thumb(1));
    park_pointer();
    EXPECT_TRUE(wait_until(5000, [&] { return lit_at(items.box(0)) && lit_at(items.box(1)); }))
        << "photo 1 " << lit_at(items.box(0)) << ", photo 2 " << lit_at(items.box(1));
    EXPECT_FALSE(lit_at(items.box(2))) << "photo 3 is selected too";
  });

  row("a single click on empty space clears the selection once no double click can follow", [&] {
    click(items.thumb(0));
    park_pointer();
    ASSERT_TRUE(wait_until(5000, [&] { return lit_at(items.box(0)) && !lit_at(items.box(1)); }))
        << "the click does not select photo 1 alone";
    // Its double click goes up a folder, so the list may wait for that first; then the click is its own.
    click(empty_point());
    park_pointer();
    EXPECT_TRUE(wait_until(::GetDoubleClickTime() * 2 + 2000, [&] { return !lit_at(items.box(0)); }))
        << "photo 1 stays selected";
    EXPECT_EQ(program.title(), L"gestures");
  });

  row("an item dragged onto the playlist pane shows there as an entry", [&] {
    HWND playlist = program.playlist();
    ASSERT_NE(playlist, nullptr);
    const RECT area = screen_rect(playlist);
    constexpr int row_height = 21;  // the list's 18-pixel font with 2 pixels above and below
    // The root "<Playlist>" opened by a click on its triangle: "<Temporary>" and "sample" show below it.
    click({area.left + 8, area.top + row_height / 2});
    ASSERT_TRUE(wait_until(10000, [&] { return text_rows(playlist, row_height) == 3; }))
        << text_rows(playlist, row_height) << " rows";
    // Dropped on the line below "sample": an entry of the root, after the others.
    drag(items.thumb(2), {(area.left + area.right) / 2, area.top + 3 * row_height});
    EXPECT_TRUE(wait_until(10000, [&] { return text_rows(playlist, row_height) == 4; }))
        << text_rows(playlist, row_height) << " rows after the drop";
  });

  row("a click on a folder tree row and then Down moves the tree's selection", [&] {
    HWND tree = program.tree();
    ASSERT_NE(tree, nullptr);
    park_pointer();
    RECT current = {};
    ASSERT_TRUE(wait_until(10000, [&] { return !::IsRectEmpty(&(current = current_tree_row(tree))); }));
    // A click on the folder's row, a pause as a person's, then Down: the next row, the pinned "sub".
    click({tree_triangle(tree, current).x + 60, (current.top + current.bottom) / 2});
    ::Sleep(600);  // longer than the file list takes to hand over the keyboard after a listing (100 ms)
    press_key(VK_DOWN);
    EXPECT_TRUE(program.title_becomes(L"sub", 10000)) << "the tree's selection stays";
  });
  back_to_list();
  items = locate();

  row("Alt alone enters the menu bar, whose first menu then opens with Down", [&] {
    click(empty_point());  // the focus in the file list
    press_key(VK_MENU);
    press_key(VK_DOWN);
    EXPECT_TRUE(wait_until(10000, [&] { return !g_t::test::visible_windows_of(program.id(), L"popupmenu_t").empty(); }))
        << "no menu shows";
    // Left closes the menu, Alt again leaves the bar.
    press_key(VK_LEFT);
    press_key(VK_MENU);
    EXPECT_TRUE(wait_until(10000, [&] { return g_t::test::visible_windows_of(program.id(), L"popupmenu_t").empty(); }))
        << "the menu stays";
  });

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  auto heard = [&] {
    return wait_until(30000, [&] {
      return g_t::test::tone_span(capture.so_far(), 0, 1000.0, g_t::test::capture_rate, tone_level).found;
    });
  };
  row("a double click on a sound plays it", [&] {
    double_click(items.music());
    EXPECT_TRUE(program.shows(&gestures_t::player));
    EXPECT_TRUE(program.title_becomes(L"music"));
    EXPECT_TRUE(heard()) << "no sound";
  });
  row("Space pauses the playing sound", [&] {
    if (!program.player()) {
      click(items.music());
      press_key(VK_RETURN);
      ASSERT_TRUE(program.shows(&gestures_t::player));
      ASSERT_TRUE(heard()) << "no sound";
    }
    press_key(VK_SPACE);
    EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, tone_level, 10000)) << "the sound goes on";
  });
  row("a double click on the player's view goes back to the file list", [&] {
    ASSERT_TRUE(program.shows(&gestures_t::player, 0));
    double_click(centre(screen_rect(program.player())));
    EXPECT_TRUE(program.shows(&gestures_t::file_list));
  });

  for (const std::string& name : failed_) std::printf("failed row: %s\n", name.c_str());
  EXPECT_TRUE(program.close()) << "the program did not end by its window's close";
}

}  // namespace
