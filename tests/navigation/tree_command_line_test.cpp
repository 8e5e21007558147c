// The real main program started on a folder three levels below a drive: the rows its folder tree shows
// first, after the folder's parent is opened by its triangle and as the arrow keys move the current
// folder, read from the screen with real mouse and key input. Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::wait_until;

// The tree's metrics at 96 DPI: the indentation per level, the triangle box and the icon and pin columns.
constexpr int indent = 8, box_width = 16, pin_width = 24;

// The folders, named so that their names' widths on screen tell them apart: each is shorter than the
// one above it. `a` lies in the drive's root.
const wchar_t* const name_a = L"velkin_tree";
const wchar_t* const name_b = L"bbbbbbb";
const wchar_t* const name_c = L"cccc";
const wchar_t* const name_d = L"dd";
const wchar_t* const name_x = L"x";

// One row as the screen shows it: its level (from where its triangle stands) and the width of its name.
struct row_t {
  int level = -1;
  int width = 0;
  bool operator==(const row_t& o) const { return level == o.level && std::abs(width - o.width) <= 1; }
};

std::string describe(const std::vector<row_t>& rows) {
  std::string out;
  for (const row_t& r : rows) out += "(" + std::to_string(r.level) + "," + std::to_string(r.width) + ") ";
  return out;
}

HWND main_window_of(DWORD process_id) {
  if (g_t::test::visible_window_of(process_id, L"progress_t")) return nullptr;
  return g_t::test::visible_window_of(process_id, L"main_window_t");
}

std::wstring title_of(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

HWND focus_of(HWND window) {
  GUITHREADINFO info = {sizeof info};
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

bool white(uint32_t c) { return g_t::test::red(c) >= 0xE0 && g_t::test::green(c) >= 0xE0 && g_t::test::blue(c) >= 0xE0; }

g_t::test::capture_t shot_of(HWND tree) {
  RECT area = {};
  ::GetClientRect(tree, &area);
  ::MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return g_t::test::capture_screen(area);
}

// The height of a row: that of the current folder's band, filled across the tree in the highlight
// colour, beyond the names and left of the pin column.
int row_height_of(HWND tree) {
  const g_t::test::capture_t shot = shot_of(tree);
  const int x = shot.width - pin_width - 6;
  int top = -1, height = 0;
  for (int y = 0; y < shot.height; ++y) {
    const uint32_t c = shot.at(x, y);
    const bool lit = g_t::test::red(c) > 0x20 || g_t::test::green(c) > 0x20 || g_t::test::blue(c) > 0x20;
    if (lit && top < 0) top = y;
    if (!lit && top >= 0) break;
    if (lit) ++height;
  }
  return height;
}

// The rows the tree shows, down to the first empty one. Every row has a white triangle in its box at
// its level's indentation, and its name in white right of the icon column.
std::vector<row_t> rows_of(HWND tree, int row_height) {
  const g_t::test::capture_t shot = shot_of(tree);
  std::vector<row_t> rows;
  for (int top = 0; top + row_height <= shot.height; top += row_height) {
    int leftmost = -1;
    for (int x = 0; x < shot.width - pin_width && leftmost < 0; ++x)
      for (int y = top; y < top + row_height; ++y)
        if (white(shot.at(x, y))) {
          leftmost = x;
          break;
        }
    if (leftmost < 0) break;
    row_t row;
    row.level = leftmost / indent;
    int first = -1, last = -1;
    for (int x = row.level * indent + box_width + pin_width; x < shot.width - pin_width; ++x)
      for (int y = top; y < top + row_height; ++y)
        if (white(shot.at(x, y))) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    row.width = first < 0 ? 0 : last - first + 1;
    rows.push_back(row);
  }
  return rows;
}

// The rows once they stay the same for half a second.
std::vector<row_t> settled_rows(HWND tree, int row_height) {
  std::vector<row_t> last = rows_of(tree, row_height);
  for (int same = 0, tries = 0; same < 5 && tries < 100; ++tries) {
    ::Sleep(100);
    std::vector<row_t> now = rows_of(tree, row_height);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

void send(INPUT in) {
  ::SendInput(1, &in, sizeof in);
  ::Sleep(30);
}

void click_at(HWND window, POINT at) {
  ::ClientToScreen(window, &at);
  ::SetCursorPos(at.x, at.y);
  INPUT press = {INPUT_MOUSE};
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  send(press);
  press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send(press);
}

// A key pressed in the tree, which a pointer moving over it gives the keyboard focus.
bool key_in_tree(HWND tree, WORD vk, POINT rest) {
  for (int dx : {0, 1}) {
    POINT at = {rest.x + dx, rest.y};
    ::ClientToScreen(tree, &at);
    ::SetCursorPos(at.x, at.y);
    INPUT move = {INPUT_MOUSE};
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    send(move);
  }
  if (!wait_until(5000, [&] { return focus_of(tree) == tree; })) return false;
  INPUT key = {INPUT_KEYBOARD};
  key.ki.wVk = vk;
  send(key);
  key.ki.dwFlags = KEYEVENTF_KEYUP;
  send(key);
  return true;
}

// Where the rows of a, b, c, d and x stand in `rows` as the folders lie: a, then b one level deeper,
// b's c and d deeper still, then a's x beside b; -1 when they are not shown so.
int chain_at(const std::vector<row_t>& rows) {
  for (size_t i = 0; i + 4 < rows.size(); ++i) {
    const row_t *a = &rows[i], *b = a + 1, *c = a + 2, *d = a + 3, *x = a + 4;
    const bool levels = b->level == a->level + 1 && c->level == b->level + 1 && d->level == c->level &&
                        x->level == b->level;
    const bool names = a->width > b->width && b->width > c->width && c->width > d->width && d->width > x->width &&
                       x->width > 0;
    if (levels && names) return static_cast<int>(i);
  }
  return -1;
}

TEST(tree_command_line, a_folder_three_levels_below_a_drive_keeps_its_rows_and_labels_through_opening_and_arrow_keys) {
  // The drive of the session's own prefix; a folder left by an earlier run goes first.
  const std::wstring a = std::wstring(L"C:\\") + name_a, b = a + L"\\" + name_b, c = b + L"\\" + name_c;
  g_t::test::remove_tree(a);
  ASSERT_TRUE(::CreateDirectoryW(a.c_str(), nullptr));
  for (const std::wstring& dir : {b, c, b + L"\\" + name_d, a + L"\\" + name_x}) ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr));
  // Enough folders beside b that the opened tree scrolls to keep b's row where it was.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(::CreateDirectoryW((a + L"\\y" + std::to_wstring(10 + i)).c_str(), nullptr));

  sandbox_t box("treecmd");
  box.make_user_dir();
  process_t program;
  const std::wstring exe = box.install_main_program();
  ASSERT_TRUE(program.start(exe, L"\"" + exe + L"\" " + c));
  HWND window = nullptr, tree = nullptr;
  ASSERT_TRUE(wait_until(60000, [&] {
    window = main_window_of(program.id());
    return window && title_of(window) == name_c && (tree = g_t::test::visible_child(window, L"tree_view_t")) != nullptr;
  }));
  int h = 0;
  ASSERT_TRUE(wait_until(20000, [&] { return (h = row_height_of(tree)) > 0; }));

  // A fresh tree set to the folder: the desktop, the folder's parent under it and the folder itself, and
  // the one default pin, the Downloads folder (marked after the window shows).
  std::vector<row_t> first;
  ASSERT_TRUE(wait_until(20000, [&] { return (first = settled_rows(tree, h)).size() == 4; })) << describe(first);
  EXPECT_EQ(first[0].level, 0);
  EXPECT_EQ(first[1].level, 1);
  EXPECT_EQ(first[2].level, 2);
  EXPECT_EQ(first[3].level, 1);
  EXPECT_GT(first[1].width, first[2].width) << "b's row, then c's";

  // b opened by its triangle lists the folders above it: a's row stands above b's, with b's folders
  // under it and a's other folders after them, each name once.
  click_at(tree, {indent + box_width / 2, h + h / 2});
  std::vector<row_t> opened;
  ASSERT_TRUE(wait_until(20000, [&] { return (opened = settled_rows(tree, h)).size() > 4; })) << describe(opened);
  const int at = chain_at(opened);
  ASSERT_GE(at, 1) << describe(opened);
  EXPECT_EQ(opened[0].level, 0) << "the desktop stays at the top";
  EXPECT_EQ(opened[static_cast<size_t>(at) + 1].width, first[1].width) << "b";
  EXPECT_EQ(opened[static_cast<size_t>(at) + 2].width, first[2].width) << "c";
  int b_rows = 0;
  for (const row_t& r : opened) b_rows += r == opened[static_cast<size_t>(at) + 1] ? 1 : 0;
  EXPECT_EQ(b_rows, 1) << describe(opened);

  // Up makes b the current folder, Down c again: the same rows stand in the same places, only the names
  // that the current mark makes bold change their width.
  const POINT rest = {indent / 2, h / 2};
  struct step_t {
    WORD key;
    const wchar_t* title;
  };
  for (const step_t& s : {step_t{VK_UP, name_b}, step_t{VK_DOWN, name_c}}) {
    SCOPED_TRACE(s.key == VK_UP ? "Up" : "Down");
    ASSERT_TRUE(key_in_tree(tree, s.key, rest)) << "the tree has the keyboard focus";
    ASSERT_TRUE(wait_until(20000, [&] { return title_of(window) == s.title; }));
    const std::vector<row_t> now = settled_rows(tree, h);
    ASSERT_EQ(now.size(), opened.size()) << describe(now);
    EXPECT_EQ(chain_at(now), at) << describe(opened) << "\n" << describe(now);
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].level, opened[i].level) << "row " << i;
      EXPECT_LE(std::abs(now[i].width - opened[i].width), opened[i].width / 5 + 1) << "row " << i;
    }
  }

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  EXPECT_TRUE(program.wait(30000, &code));
  EXPECT_EQ(code, 0u);
  g_t::test::remove_tree(a);
}

}  // namespace
