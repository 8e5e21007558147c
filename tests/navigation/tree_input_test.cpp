// The folder tree's input on generated folders, by messages sent to its window: clicks, Ctrl+click,
// keys, the wheel, tooltips, the right-button drag window and the drop-target slots.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/navigation/tree_support.h"

namespace {

using item_t = g_t::tree_view_t::item_t;

// Drives the tree by sending messages straight to its window, then reads what the openers were
// asked for from `opened` and which new windows were made from the host's `clones`. Modifier keys
// are set in the thread's keyboard state, which outlasts a single test, so it is cleared both
// before and after each one.
class tree_input : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    // All keys up, so that a key held or left down earlier does not turn a plain click into a
    // Ctrl+click.
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
  }
  void TearDown() override {
    // Undoes set_key even when a test ended early on a failed ASSERT.
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
    tree_test_t::TearDown();
  }
  // "row_a", "row_b", "row_c" below an open folder, the current folder being "row_a".
  void three_rows() {
    folder = make_dirs(L"rows");
    make_dirs(L"rows\\row_a\\inner");
    make_dirs(L"rows\\row_b");
    make_dirs(L"rows\\row_c");
    // Makes row_a the current folder before its parent is opened and lists the three rows.
    show(folder + L"\\row_a");
    ASSERT_TRUE(open(folder));
    view->show_item(text_of(folder + L"\\row_c").c_str());
    // row_of gives a negative number for a name without a row, so this confirms that the tests
    // have rows to aim at.
    ASSERT_GE(row_of(L"row_c"), 0);
  }
  // The point is taken by value, so the caller's client coordinates stay as they were.
  // Context-menu messages and the drop-target calls need screen coordinates.
  POINT screen(POINT client) const {
    ::ClientToScreen(view->hwnd(), &client);
    return client;
  }
  // Reads the whole table first so that the other keys keep their state. The high bit, 0x80, marks
  // a key as down.
  static void set_key(int vk, bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  // The disk path of the folder holding the rows, set by three_rows; expected paths are built from
  // it through text_of.
  std::wstring folder;
};

TEST_F(tree_input, a_press_on_a_label_released_over_another_row_opens_nothing) {
  three_rows();
  mouse(WM_LBUTTONDOWN, label_point(row_of(L"row_b")), MK_LBUTTON);
  mouse(WM_MOUSEMOVE, label_point(row_of(L"row_c")), MK_LBUTTON);
  mouse(WM_LBUTTONUP, label_point(row_of(L"row_c")));
  // Time for a wrongly started open to arrive, without which the empty check could pass too early.
  settle();
  EXPECT_TRUE(opened.empty());

  // The same press released where it began is a click.
  mouse(WM_LBUTTONDOWN, label_point(row_of(L"row_b")), MK_LBUTTON);
  mouse(WM_LBUTTONUP, label_point(row_of(L"row_b")));
  settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].opener, "filer");
  EXPECT_EQ(opened[0].path, text_of(folder + L"\\row_b"));
}

TEST_F(tree_input, a_click_opens_in_the_trees_window_and_with_ctrl_in_a_new_one) {
  three_rows();
  for (bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    opened.clear();
    // The mouse messages below carry MK_LBUTTON alone in both turns, so only the keyboard state
    // tells them apart.
    set_key(VK_CONTROL, ctrl);
    mouse(WM_LBUTTONDOWN, label_point(row_of(L"row_c")), MK_LBUTTON);
    mouse(WM_LBUTTONUP, label_point(row_of(L"row_c")));
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, text_of(folder + L"\\row_c"));
    // Without Ctrl the window must be the host's own, with Ctrl any other.
    EXPECT_EQ(opened[0].window == host.get(), !ctrl);
  }
  // One clone after both turns, so the plain click made none.
  EXPECT_EQ(host->clones.size(), 1u);
}

// The context menu is the row's item's, asked for only while the tree's window is active.
TEST_F(tree_input, the_context_menu_is_asked_for_on_a_label_while_the_window_is_active) {
  three_rows();
  struct case_t {
    const char* name;
    bool active;
    POINT at;
    bool asked;
  };
  const case_t cases[] = {
      {"label, window active", true, label_point(row_of(L"row_b")), true},
      {"below the rows", true, {5, 1000}, false},
      {"label, another window active", false, label_point(row_of(L"row_b")), false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    // For the inactive case a visible popup of the same thread takes the activation away from the
    // host.
    HWND other = c.active ? nullptr : ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                                         nullptr, nullptr, nullptr, nullptr);
    ::SetActiveWindow(c.active ? host->get_handle() : other);
    const POINT p = screen(c.at);
    ::SendMessageW(view->hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->hwnd()), MAKELPARAM(p.x, p.y));
    // Destroyed before the checks, so a failing ASSERT cannot leave it active for later tests.
    if (other) ::DestroyWindow(other);
    if (!c.asked) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].opener, "tree menu");
    EXPECT_EQ(opened[0].path, text_of(folder + L"\\row_b"));
  }
}

// In the first message, bit 30 of lParam says that the key was already down, which is how Windows
// marks the repeats of a held key. The second has only the repeat count of 1, a fresh press.
TEST_F(tree_input, space_toggles_the_current_folder_but_not_on_auto_repeat) {
  three_rows();
  item_t* current = view->get_current();
  ASSERT_FALSE(current->is_open);
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));
  // Waits out any toggle by the repeat, which would otherwise be mistaken for the work of the real
  // press.
  settle();
  EXPECT_FALSE(current->is_open);
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_TRUE(run_until([&] { return current->is_open != 0; }, 5000));
}

TEST_F(tree_input, right_on_a_closed_current_folder_opens_it_and_goes_to_the_next_row) {
  three_rows();
  item_t* current = view->get_current();
  ASSERT_FALSE(current->is_open);
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_TRUE(run_until([&] { return current->is_open != 0 && !opened.empty(); }, 5000));
  ASSERT_EQ(opened.size(), 1u);
  // The next row is the one below at the time of the key press: row_b, and not "inner", which
  // appears under row_a once that opens.
  EXPECT_EQ(opened[0].path, text_of(folder + L"\\row_b"));

  // Up goes to the row above the current one, Left to its shown parent.
  opened.clear();
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_UP, 1);
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_LEFT, 1);
  settle();
  // Both keys lead to the same folder, because row_a is the first row below its parent: the row
  // above it and its parent are one and the same.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].path, text_of(folder));
  EXPECT_EQ(opened[1].path, text_of(folder));
}

TEST_F(tree_input, wheel_parts_add_up_to_a_notch_and_a_reversal_drops_the_rest) {
  const std::wstring many = make_dirs(L"wheel");
  // Many more rows than fit into a frame 200 pixels high, so the scrollbar has room to move.
  for (int i = 0; i < 40; ++i) make_dirs(L"wheel\\folder_" + std::to_wstring(100 + i));
  show(many);
  ASSERT_TRUE(open(many));
  size_frame(300, 200);
  // Stays 3 if the setting cannot be read; otherwise the expected step follows the user's own
  // wheel setting.
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const int start = 20, step = static_cast<int>(lines);
  frame->v_scrollbar->set_pos(start);
  // A notch is 120. With 3 lines the position goes 20, 20, 17 as 40 + 40 + 40 completes one, then
  // stays at 17 with 80 collected. After the reversal, -40 three times makes a full notch back to
  // 20; had the 80 been kept, the sum would be only -40 and the position still 17.
  struct turn_t {
    int delta;
    int pos;
  } turns[] = {
      {40, start}, {40, start}, {40, start - step},                  // three parts make one notch
      {40, start - step}, {40, start - step},                        // 80 left over...
      {-40, start - step}, {-40, start - step}, {-40, start},        // ...and dropped by the reversal
  };
  // The delta travels in the high word of wParam, where a negative one is kept as a 16-bit two's
  // complement value.
  for (const turn_t& t : turns) {
    ::SendMessageW(view->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(t.delta)), MAKELPARAM(10, 10));
    EXPECT_EQ(frame->v_scrollbar->pos, t.pos) << "after a delta of " << t.delta;
  }
}

TEST_F(tree_input, hovering_a_truncated_name_or_a_search_result_shows_the_full_text) {
  three_rows();
  item_t* current = view->get_current();
  // Narrow enough that the bold current name is cut.
  size_frame(current->level * view->indent + view->box_width + view->pin_width + 30, 400);
  // The new size may have scrolled the rows away, so both are brought back into view and checked
  // before the pointer is placed on them.
  view->show_item(text_of(folder + L"\\row_c").c_str());
  ASSERT_GE(current->disp_row, 0);
  ASSERT_GE(row_of(L"row_c"), 0);
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
  ::UpdateWindow(view->hwnd());
  // The repaint just above is forced so that this flag reflects the new width.
  ASSERT_TRUE(current->is_truncated);
  mouse(WM_MOUSEMOVE, label_point(current->disp_row));
  EXPECT_EQ(view->tooltips->impl->text, L"row_a");

  // A search result shows its whole path text.
  item_t* other = view->disp_list[static_cast<size_t>(row_of(L"row_c"))];
  // Changed only for the one mouse move and put back at once, so that the item is an ordinary
  // folder again for everything after. The text is compared afterwards, as the tooltip took it
  // during the move.
  other->path.kind = 3;
  mouse(WM_MOUSEMOVE, label_point(other->disp_row));
  other->path.kind = 0;
  EXPECT_EQ(view->tooltips->impl->text, std::wstring(other->path.path.c_str()));
}

TEST_F(tree_input, a_right_button_drag_out_carries_the_row_and_opens_a_new_window_where_it_ends) {
  three_rows();
  const int row = row_of(L"row_b");
  POINT press = label_point(row);
  press.y -= 3;  // off the row's centre, so that the grab offset shows
  mouse(WM_RBUTTONDOWN, press, MK_RBUTTON);
  // A negative x lies left of the client area, which makes the move a drag out of the tree.
  const POINT out = {-60, 40};
  mouse(WM_MOUSEMOVE, out, MK_RBUTTON);
  g_t::tree_view_t::drag_window_t* drag = view->drag_window.get();
  ASSERT_TRUE(drag->shown);
  EXPECT_TRUE(::IsWindowVisible(drag->handle));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(drag->handle, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 200);
  // The grab point stays under the cursor.
  RECT placed;
  ::GetWindowRect(drag->handle, &placed);
  const POINT cursor = screen(out);
  EXPECT_EQ(cursor.x - placed.left, press.x);
  // The window shows just the dragged row, so the offset is measured from that row's top. With
  // rows 20 high, row 3 is pressed at 70 - 3 = 67, which is 7 below its top, and the cursor must
  // be 7 below the window's top.
  EXPECT_EQ(cursor.y - placed.top, press.y - row * view->get_item_height());

  mouse(WM_RBUTTONUP, out);
  settle();
  EXPECT_FALSE(drag->shown);
  ASSERT_EQ(host->clones.size(), 1u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].window, host->clones[0].get());
  EXPECT_EQ(opened[0].path, text_of(folder + L"\\row_b"));
  RECT clone_rc;
  ::GetWindowRect(host->clones[0]->get_handle(), &clone_rc);
  // The new window's top left corner lands on the point of release, without the grab offset that
  // the drag window had.
  EXPECT_EQ(clone_rc.left, cursor.x);
  EXPECT_EQ(clone_rc.top, cursor.y);
}

TEST_F(tree_input, the_left_button_cancels_a_right_button_drag_and_a_release_without_a_window_opens_nothing) {
  three_rows();
  const POINT press = label_point(row_of(L"row_b")), out = {-60, 40};
  mouse(WM_RBUTTONDOWN, press, MK_RBUTTON);
  mouse(WM_MOUSEMOVE, out, MK_RBUTTON);
  ASSERT_TRUE(view->drag_window->shown);
  mouse(WM_LBUTTONDOWN, out, MK_RBUTTON | MK_LBUTTON);
  EXPECT_FALSE(view->drag_window->shown);
  mouse(WM_LBUTTONUP, out, MK_RBUTTON);
  // The right button comes up after the cancel, and must then neither open the row nor make a
  // window.
  mouse(WM_RBUTTONUP, out);
  settle();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(host->clones.empty());

  // No new window to be had: the release opens nothing and nothing escapes the handler.
  host->clones_left = 0;
  mouse(WM_RBUTTONDOWN, press, MK_RBUTTON);
  mouse(WM_MOUSEMOVE, out, MK_RBUTTON);
  ASSERT_TRUE(view->drag_window->shown);
  mouse(WM_RBUTTONUP, out);
  settle();
  // The drag window has to go away even though the drop itself came to nothing.
  EXPECT_FALSE(view->drag_window->shown);
  EXPECT_TRUE(opened.empty());
}

TEST_F(tree_input, a_drag_over_the_tree_highlights_label_triangle_and_pin_rows_and_none_below) {
  three_rows();
  const int row = row_of(L"row_b"), h = view->get_item_height();
  RECT rc;
  ::GetClientRect(view->hwnd(), &rc);
  // Where the row's triangle box begins. The cases try both sides of this edge: 2 pixels right of
  // it names the row, 1 pixel left of it names none.
  const int level_x = view->disp_list[static_cast<size_t>(row)]->level * view->indent;
  struct case_t {
    const char* what;
    POINT at;
    int drop_row;
  } cases[] = {
      {"label", label_point(row), row},
      {"triangle", {level_x + 2, row * h + 3}, row},
      {"pin column", {rc.right - 3, row * h + 3}, row},
      {"below the rows", {40, static_cast<int>(view->disp_list.size()) * h + 4}, -1},
      {"left of the triangle", {level_x - 1, row * h + 3}, -1},
  };
  view->dt_drag_enter(0, 0);
  for (const case_t& c : cases) {
    const POINT s = screen(c.at);
    // Takes screen coordinates, sets drop_row and returns the address of the row's own path, or
    // null where nothing can be dropped.
    void* named = view->dt_hit_test(s.x, s.y);
    EXPECT_EQ(view->drop_row, c.drop_row) << c.what;
    EXPECT_EQ(named, c.drop_row < 0 ? nullptr : &view->disp_list[static_cast<size_t>(row)]->path) << c.what;
  }
  // Leaving and dropping must both clear the highlight. The unary plus turns each lambda into a
  // plain function pointer, so that the list has a single element type.
  for (void (*end)(g_t::tree_view_t*) : {+[](g_t::tree_view_t* v) { v->dt_drag_leave(); },
                                         +[](g_t::tree_view_t* v) { v->dt_drop(); }}) {
    const POINT s = screen(label_point(row));
    // Sets the highlight anew on each turn, since the previous ending removed it.
    view->dt_hit_test(s.x, s.y);
    ASSERT_EQ(view->drop_row, row);
    end(view);
    EXPECT_EQ(view->drop_row, -1);
  }
}

TEST_F(tree_input, the_drop_source_continues_drops_or_cancels_by_the_buttons_and_escape) {
  g_t::tree_view_t::drop_source_t* source = view->drop_source;
  // One button held, left or right, continues the drag, and Ctrl makes no difference. With neither
  // of them down it drops, even if the middle one is held. Escape, or any two buttons together,
  // cancels.
  struct case_t {
    BOOL escape;
    DWORD keys;
    HRESULT result;
  } cases[] = {
      {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_RBUTTON, S_OK},
      {FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
      {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_MBUTTON, DRAGDROP_S_DROP},
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_RBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.result) << c.escape << " " << c.keys;
  // A value that is none of the four effects below gets S_OK, which tells OLE that the source has
  // seen to the cursor itself.
  EXPECT_EQ(source->GiveFeedback(8), S_OK);
  for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
    EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;

  // The interface asked for is a supported one, so the error can come only from the null output
  // pointer.
  EXPECT_EQ(source->QueryInterface(IID_IDropSource, nullptr), E_POINTER);
  void* out = nullptr;
  // Each successful query adds a reference, which the Release in the loop gives back, leaving the
  // view's source with the count it had.
  for (REFIID iid : {IID_IUnknown, IID_IDropSource}) {
    ASSERT_EQ(source->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDropSource*>(source));
    source->Release();
  }
  // A refused query adds no reference, so no Release follows it.
  EXPECT_EQ(source->QueryInterface(IID_IDropTarget, &out), E_NOINTERFACE);
}

}  // namespace
