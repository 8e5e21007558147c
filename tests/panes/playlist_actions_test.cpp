// The playlist view's actions and painting on two main windows: the mark toggles, the click forms of
// the commands, opening the selection, copying paths, names cut with "...", the marks' places and a
// screenshot of the bold chain, the current-child images, brackets and sticky rows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_seams.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/ui_test_support.h"

namespace g_t::test {
namespace {

class playlist_actions_test : public playlist_test_t {};

// Returns an empty string when the clipboard can't be opened or holds no Unicode text, so a caller
// can't tell these two cases apart.
std::wstring clipboard_text() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // The handle stays the clipboard's property and the pointer is good only while locked, so
      // the text is copied here and the block is not freed.
      text = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// Puts a known text on the clipboard. A command that refuses to copy leaves it there, which lets a
// test tell a refusal from a copy.
void set_clipboard_marker() {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  // Six letters and the terminator take 14 of the 16 bytes. The clipboard needs a movable block
  // and owns it once it is set, so there is no GlobalFree.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 16);
  wcscpy(static_cast<wchar_t*>(::GlobalLock(block)), L"marker");
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_UNICODETEXT, block);
  ::CloseClipboard();
}

// Rows are 0 root, 1 list, 2 x, 3 y, 4 z. The modes start at 0, 2 and 3 and y is clicked, so all
// three take y's next mode, 3; stepping each node by itself would give 1, 3 and 0.
TEST_F(playlist_actions_test, toggling_a_selected_rows_play_mode_gives_every_selected_node_the_clicked_nodes_next_mode) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* x = entry(list, L"x.mp3");
  pl_item_t* y = entry(list, L"y.mp3");
  pl_item_t* z = entry(list, L"z.mp3");
  x->play_mode = 0;
  y->play_mode = 2;
  z->play_mode = 3;
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  v->sel_start = 2;
  v->sel_count = 3;
  RECT rc;
  ::GetClientRect(v->hwnd(), &rc);
  // Three pixels below the top of y's row; this holds while the view is not scrolled, since
  // disp_row counts from the first row.
  const int yy = y->view[0].disp_row * v->get_item_height() + 3;
  mouse(0, WM_LBUTTONDOWN, rc.right - 2, yy, MK_LBUTTON);
  mouse(0, WM_LBUTTONUP, rc.right - 2, yy);
  for (pl_item_t* n : {x, y, z}) EXPECT_EQ(n->play_mode, 3u) << n->name.c_str();
  // Outside the selection only the clicked node changes.
  v->sel_start = 2;
  // Now only x is selected. The click on y wraps its mode from 3 to 0, and x must keep the 3 from
  // the first click.
  v->sel_count = 1;
  mouse(0, WM_LBUTTONDOWN, rc.right - 2, yy, MK_LBUTTON);
  mouse(0, WM_LBUTTONUP, rc.right - 2, yy);
  EXPECT_EQ(y->play_mode, 0u);
  EXPECT_EQ(x->play_mode, 3u);
}

// With true as first argument, toggle_pin takes a client point and returns 1 only if the point
// hits a name. A refusal returns 0 and must leave the pin as it was.
TEST_F(playlist_actions_test, click_forms_of_the_commands_refuse_anything_but_a_name) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* x = entry(list, L"x.mp3");
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  RECT rc;
  ::GetClientRect(v->hwnd(), &rc);
  const int h = v->get_item_height();
  const int row_y = x->view[0].disp_row * h + h / 2;
  EXPECT_EQ(v->toggle_pin(true, 1 * v->indent + 2, h + h / 2), 0) << "the triangle of list";
  EXPECT_EQ(v->toggle_pin(true, rc.right - 2, row_y), 0) << "a mark column";
  EXPECT_EQ(x->is_pin, 0);
  // Row 2 is x, after the root and list.
  const POINT p = name_point(0, 2);
  EXPECT_EQ(v->toggle_pin(true, p.x, p.y), 1);
  EXPECT_EQ(x->is_pin, 1);
  EXPECT_EQ(v->sel_start, 2) << "the click form selects the row first";
  EXPECT_EQ(v->press_hit, playlist_view_t::hit_outside) << "and lets the press go";
  // From the keyboard the command acts on the selection start.
  EXPECT_EQ(v->toggle_pin(false, 0, 0), 1);
  EXPECT_EQ(x->is_pin, 0);
}

// x and y lie inside list, which is selected too, so they must not be opened a second time by
// themselves.
TEST_F(playlist_actions_test, opening_the_selection_takes_only_its_top_level_nodes) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"x.mp3");
  entry(list, L"y.mp3");
  pl_item_t* other = folder(root, L"other");
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  v->sel_start = 1;  // list, x, y, list's end, other
  v->sel_count = 5;
  ::SendMessageW(pane(0)->hwnd(), WM_COMMAND, 5007, MAKELPARAM(-32000, -32000));
  // The request may arrive after the message returns, so the test waits for it; the size check
  // then makes reading index 0 valid and shows that both paths came in one request.
  ASSERT_TRUE(run_until([&] { return !opened.empty(); }));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].opener, "players");
  EXPECT_EQ(opened[0].wid, 0);
  const std::vector<std::wstring> want = {L"<Playlist>\\list", L"<Playlist>\\other"};
  EXPECT_EQ(opened[0].paths, want);
  (void)other;
}

// Rows are 1 list and 2 x. Code 12 copies the path text and 13 the unique path.
TEST_F(playlist_actions_test, copying_a_path_needs_one_selected_row_not_bound_to_a_target) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"x.mp3");
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  struct {
    const char* what;
    int start, count, code;
    const wchar_t* want;
  } cases[] = {
      {"a bound entry", 2, 1, 12, L"marker"},
      {"two rows", 1, 2, 12, L"marker"},
      {"one list: its path text", 1, 1, 12, L"<Playlist>\\list"},
      {"one list: its unique path", 1, 1, 13, nullptr},
  };
  for (const auto& c : cases) {
    // Set again for each case, or text copied by an earlier case could pass for the result of this
    // one.
    set_clipboard_marker();
    v->sel_start = c.start;
    v->sel_count = c.count;
    ::SendMessageW(v->hwnd(), WM_COMMAND, c.code, 0);
    // A null want stands for the unique path, whose text the table doesn't fix; the check is then
    // only that the marker is gone.
    if (c.want)
      EXPECT_EQ(clipboard_text(), c.want) << c.what;
    else
      EXPECT_NE(clipboard_text(), L"marker") << c.what;
  }
}

// The name must count as whole when the room equals its width, so the cut test has to be a strict
// comparison.
TEST_F(playlist_actions_test, a_name_exactly_as_wide_as_its_room_is_whole_and_one_pixel_wider_is_cut) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* x = entry(list, L"a rather long name.mp3");
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  // What a row two levels deep uses besides its name: two indents, the icon and one mark column.
  // Adding the name width gives the pane width at which the name just fits.
  const int room_left = 2 * v->indent + v->icon_size + v->mark_width;
  const int width = x->view[0].name_width;
  ASSERT_GT(width, 0);
  for (int extra : {0, -1}) {
    size_pane(0, room_left + width + extra, 400);
    paint(0);
    RECT rc;
    ::GetClientRect(v->hwnd(), &rc);
    // The boundary is a single pixel, so a scrollbar or border taking any of the client width
    // would spoil both cases.
    ASSERT_EQ(rc.right, room_left + width + extra);
    EXPECT_EQ(x->view[0].is_name_cut, extra < 0 ? 1 : 0) << "room minus name " << extra;
  }
}

// A plain row counts just the marks that are set, here the pin. Hovering highlights the row and
// reserves all three columns, so the count goes from 1 to 3 though no flag of x changed.
TEST_F(playlist_actions_test, marks_are_packed_on_a_plain_row_and_in_fixed_columns_on_a_highlighted_one) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* x = folder(list, L"x");
  x->is_pin = 1;
  open_in(0, list);
  rebuild(0);
  paint(0);
  EXPECT_EQ(x->view[0].mark_count, 1) << "only the pin, in the rightmost column";
  EXPECT_EQ(list->view[0].mark_count, 0);
  const POINT p = name_point(0, 2);
  mouse(0, WM_MOUSEMOVE, p.x, p.y);
  paint(0);
  EXPECT_EQ(x->view[0].mark_count, 3) << "play mode, pin and shuffle in their columns";
}

TEST_F(playlist_actions_test, screenshot_of_the_bold_chain_current_children_brackets_and_sticky_rows) {
  pl_item_t* music = folder(root, L"music");
  pl_item_t* album = folder(music, L"album with a long name that is cut at the right edge");
  pl_item_t* song = nullptr;
  // The list is twice as long as the twelve-row pages set below, so it overflows both windows. The
  // fourth track becomes the song.
  for (int i = 0; i < 24; ++i) {
    pl_item_t* n = entry(album, (L"track " + std::to_wstring(i) + L".mp3").c_str());
    if (i == 3) song = n;
  }
  pl_item_t* other = folder(root, L"other");
  pl_item_t* shown = entry(other, L"current of other.mp3");
  // The current child of other is given by name alone, and the name must match the entry's for the
  // row to be recognised.
  other->current_name.assign(L"current of other.mp3");
  music->is_shuffle = 1;
  album->play_mode = 2;
  {
    // set_current runs with window 0 as the current window id; the scope ends before the lists are
    // opened.
    wid_scope_t scope(0);
    song->set_current(3);
  }
  open_in(0, music);
  open_in(0, album);
  open_in(0, other);
  open_in(1, music);
  open_in(1, album);
  playing[0] = song;
  playing[1] = song;
  // Both windows have the same song playing, but only window 0 reports a process, so the two
  // pictures cover both states.
  playlist_seams_t::inst().has_process = [](int wid) { return wid == 0; };
  for (int wid : {0, 1}) {
    // Rows and page height must be in place before the scroll position is set below.
    rebuild(wid);
    size_pane(wid, 320, 12 * view(wid)->get_item_height());
  }
  // Window 0 at the top: the album's bracket runs past the page and ends at the last normal slot
  // without its turn; window 1 scrolled: the root, the album and the song stick on top.
  pane(1)->v_scrollbar->set_pos(10);
  for (int wid : {0, 1}) {
    paint(wid);
    playlist_view_t* v = view(wid);
    RECT rc;
    ::GetClientRect(v->hwnd(), &rc);
    // The picture comes from the view's back buffer, so paint must run first and windows lying on
    // top don't matter.
    capture_t shot = capture_dc(v->back_dc.dc.get(), rc.right, rc.bottom);
    const std::wstring file = L"playlist_view_window" + std::to_wstring(wid) + L".bmp";
    EXPECT_TRUE(shot.save_bmp(file));
  }
  EXPECT_EQ(view(1)->first_normal_slot, 3) << "the root, the album (the song's parent) and the song";
  // The seam object is shared by the whole program, so the replaced answer must not reach later
  // tests.
  playlist_seams_t::inst().has_process = [](int) { return false; };
  (void)shown;
}

}  // namespace
}  // namespace g_t::test
