// The status bar and its drop source: the drop source's answers, panes and their hit tests, the tooltip
// of a cut pane, the drag of a path pane that starts only beyond the margin and runs a real OLE drag
// onto the program's own drop target, the context menus and the clipboard.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "filesys/filesys_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_target.h"
#include "ui/dnd/statusbar.h"

namespace {

namespace t = g_t::test;
using g_t::com_ptr_t;
using g_t::statusbar_t;

// Records the drags that begin: the object each drag image was taken from.
class drag_image_recorder_t : public IDragSourceHelper {
 public:
  // Adds no reference: the recorder is a member of the fixture, which decides its lifetime, and
  // AddRef and Release return fixed counts.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDragSourceHelper) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE InitializeFromBitmap(SHDRAGIMAGE*, IDataObject*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitializeFromWindow(HWND window, POINT* at, IDataObject* data) override {
    // Asks the data for the program's own interface to read link_only; data without it leaves own
    // empty and is recorded as false.
    com_ptr_t<g_t::data_object_base_t> own;
    data->QueryInterface(g_t::IID_data_object_base, own.put_void());
    drags.push_back({window, at ? *at : POINT{-1, -1}, own && own->link_only});
    return S_OK;
  }
  struct drag_t {
    HWND window;
    POINT at;
    bool link_only;
  };
  std::vector<drag_t> drags;
};

// The program's drop target, recording the effects each drag allows before it decides.
class allowed_recorder_t : public IDropTarget {
 public:
  // Holds inner without adding a reference, so the target has to outlive the recorder.
  explicit allowed_recorder_t(IDropTarget* inner) : inner(inner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Counts but does not delete at zero, as the recorder lives on the test's stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    // On entry effect holds what the source allows; the inner target may overwrite it with its own
    // choice, so it is read first.
    allowed.push_back(*effect);
    return inner->DragEnter(data, keys, at, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override {
    return inner->DragOver(keys, at, effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return inner->DragLeave(); }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    HRESULT hr = inner->Drop(data, keys, at, effect);
    // Read after the inner call, when effect holds what the drop did.
    dropped.push_back(*effect);
    return hr;
  }
  IDropTarget* inner;
  ULONG refs = 1;
  std::vector<DWORD> allowed, dropped;
};

// Falls back to a marker text when the clipboard cannot be opened or holds no text. The data stays
// the clipboard's, so it is copied while locked and not freed.
std::wstring clipboard_text(HWND owner) {
  std::wstring text = L"<none>";
  if (!::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

class statusbar_test : public ::testing::Test {
 protected:
  // RegisterDragDrop and OLE drags need OleInitialize; CoInitialize alone is not enough.
  static void SetUpTestSuite() { ::OleInitialize(nullptr); }

  // The panes take x 0..99, 100..159 and 160..459 of a bar 600 wide, so from 460 on there is no
  // pane. The process id in the folder's name keeps two runs at the same time apart.
  statusbar_test() {
    dir = t::fresh_folder(t::temp_folder(), L"velkin_bar_" + std::to_wstring(::GetCurrentProcessId()));
    t::make_items(dir, {L"from\\", L"to\\", L"from\\x.txt"});
    host.drag_source_helper = &images;
    bar = std::make_unique<statusbar_t>(host.get_handle(), &host);
    bar->change_dpi(96);
    ::SetWindowPos(bar->hwnd(), nullptr, 0, 300, 600, bar->calc_height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bar->panes = {{L"3 items", 100}, {L"a text far too long to fit into its narrow pane", 60},
                  {dir + L"\\from\\x.txt", 300, 0, true}};
  }
  // The bar goes before its folder is removed and while the host it points to still exists.
  ~statusbar_test() override {
    g_t::shadow_window_t::destroy_all(&host);
    bar.reset();
    t::remove_tree(dir);
  }

  // The casts to short keep negative coordinates, which the drag tests use for points above or
  // left of the bar.
  void send(UINT message, int x, int y, WPARAM keys = 0) {
    ::SendMessageW(bar->hwnd(), message, keys, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
  }
  // UpdateWindow sends WM_PAINT at once, so the bar is drawn when this returns, without a message
  // loop.
  void paint() {
    ::InvalidateRect(bar->hwnd(), nullptr, FALSE);
    ::UpdateWindow(bar->hwnd());
  }

  static constexpr int path_x = 200;  // inside the path pane
  t::window_scope_t window{0};
  std::wstring dir;
  t::dnd_host_t host;
  drag_image_recorder_t images;
  std::unique_ptr<statusbar_t> bar;
};

// Escape cancels. Otherwise the mouse buttons decide: two together cancel, left or right alone
// goes on, and with neither of them held the source drops, even while the middle button is down.
// CTRL and SHIFT make no difference.
TEST_F(statusbar_test, the_drop_source_goes_on_drops_or_cancels_by_the_keys_alone) {
  com_ptr_t<statusbar_t::drop_source_t> source = bar->drop_source;
  struct case_t {
    BOOL escape;
    DWORD keys;
    HRESULT expected;
  } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_RBUTTON, S_OK},
      {FALSE, MK_LBUTTON | MK_CONTROL | MK_SHIFT, S_OK},
      {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_RBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_MBUTTON, DRAGDROP_S_DROP},
      {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_CONTROL, DRAGDROP_S_DROP},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.expected) << c.escape << " " << c.keys;
  // S_OK tells OLE that the source has set the cursor itself, here the hand; for the other effects
  // it leaves the cursor to OLE.
  EXPECT_EQ(source->GiveFeedback(g_t::PL_EFFECT_PLAYLIST), S_OK);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  for (DWORD effect : {0ul, 1ul, 2ul, 4ul, 5ul})
    EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;
  void* out = nullptr;
  EXPECT_EQ(source->QueryInterface(IID_IDropSource, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDropSource*>(source.get()));
  // After QueryInterface there are three references: the bar's, the one in source and the one in
  // out. Giving back the last leaves 2.
  EXPECT_EQ(source->Release(), 2u);
  EXPECT_EQ(source->QueryInterface(IID_IDropTarget, &out), E_NOINTERFACE);
  EXPECT_EQ(source->QueryInterface(IID_IDropSource, nullptr), E_POINTER);
}

// Each pane includes its left edge and excludes its right one: x 99 is still pane 0 and 100 is
// already pane 1. Points above, below or beside the panes give -1.
TEST_F(statusbar_test, panes_lie_side_by_side_and_reset_empties_them_but_keeps_their_widths) {
  struct case_t {
    int x, y, pane;
  } cases[] = {{0, 5, 0}, {99, 5, 0}, {100, 5, 1}, {159, 5, 1}, {160, 5, 2}, {459, 5, 2},
               {460, 5, -1}, {50, -1, -1}, {-1, 5, -1}, {50, 200, -1}};
  for (const case_t& c : cases) EXPECT_EQ(bar->hit_test(c.x, c.y), c.pane) << c.x << "," << c.y;
  bar->reset();
  ASSERT_EQ(bar->panes.size(), 3u);
  for (const statusbar_t::pane_t& pane : bar->panes) EXPECT_TRUE(pane.text.empty());
  EXPECT_EQ(bar->panes[1].width, 60);
  EXPECT_TRUE(bar->panes[2].is_path);
  EXPECT_EQ(bar->calc_height(), bar->text_h + 4);
}

TEST_F(statusbar_test, only_a_cut_pane_shows_its_full_text_as_a_tooltip) {
  // The moves below are sent, but the leave tracking they start asks where the real pointer is: wherever
  // an earlier test left it outside the bar, a leave would cancel the tooltip before its delay ran out.
  POINT over = {120, 5};
  ::ClientToScreen(bar->hwnd(), &over);
  ::SetCursorPos(over.x, over.y);
  // is_truncated is found out while drawing, so the bar has to be painted before the panes are
  // asked.
  paint();
  EXPECT_FALSE(bar->panes[0].is_truncated);
  EXPECT_TRUE(bar->panes[1].is_truncated);
  g_t::tooltips_impl_t* tip = bar->tooltips->impl;
  // Clears what an earlier hover may have left, so a text found below was set by these moves.
  tip->text.clear();
  send(WM_MOUSEMOVE, 20, 5);
  EXPECT_EQ(bar->hover, 0);
  EXPECT_TRUE(tip->text.empty()) << "a pane that fits";
  send(WM_MOUSEMOVE, 120, 5);
  EXPECT_EQ(bar->hover, 1);
  EXPECT_EQ(tip->text, bar->panes[1].text);
  EXPECT_FALSE(::IsWindowVisible(tip->hwnd())) << "not before 500 ms";
  // The text is set by the move itself, but the window appears only after the delay, which has to
  // pass while messages are pumped.
  EXPECT_TRUE(t::pump_until([&] { return ::IsWindowVisible(tip->hwnd()) != FALSE; }, 3000));
  send(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(bar->hover, -1);
}

// The press is held without a drag up to drag_margin pixels beyond the bar: y = -drag_margin above
// it and x = 600 + drag_margin - 1 to its right are still within, while one pixel above the upper
// limit starts the drag. The pressed pane is forgotten once the drag has ended.
TEST_F(statusbar_test, a_path_pane_is_dragged_only_beyond_the_margin_and_never_as_a_move) {
  const int top = -bar->drag_margin;
  send(WM_LBUTTONDOWN, 20, 5, MK_LBUTTON);
  send(WM_MOUSEMOVE, 20, top - 40);
  EXPECT_TRUE(images.drags.empty()) << "a pane that holds no path";
  send(WM_LBUTTONUP, 20, 5);
  send(WM_LBUTTONDOWN, path_x, 5, MK_LBUTTON);
  EXPECT_EQ(bar->pressed, 2);
  for (POINT within : {POINT{path_x, top}, POINT{-bar->drag_margin, 5}, POINT{600 + bar->drag_margin - 1, 5},
                       POINT{path_x, bar->calc_height() + bar->drag_margin - 1}})
    send(WM_MOUSEMOVE, within.x, within.y);
  EXPECT_TRUE(images.drags.empty()) << "within the margin";
  EXPECT_EQ(bar->pressed, 2);
  // Beyond it a real drag runs; with no button held it ends at once.
  POINT away = {5, 5};
  ::ClientToScreen(host.get_handle(), &away);
  ::SetCursorPos(away.x, away.y);
  send(WM_MOUSEMOVE, path_x, top - 1);
  ASSERT_EQ(images.drags.size(), 1u);
  EXPECT_TRUE(images.drags[0].link_only);
  EXPECT_EQ(images.drags[0].window, nullptr);
  EXPECT_EQ(images.drags[0].at.x, 0);
  EXPECT_EQ(bar->pressed, -1);
  ::ReleaseCapture();
}

// The cursor is put at (800, 200), inside the target frame. With no button down the drop source
// answers with a drop at once, so the drag ends there. The OLE drag runs inside the sent mouse
// move, which returns only when the drop is done; the results can be checked right after it.
TEST_F(statusbar_test, a_real_drag_onto_the_programs_folder_links_with_alt_and_offers_no_move) {
  // The program's own drop target on a window of its own, over the folder "to".
  t::dnd_view_t view;
  view.items = {t::fs_path(dir + L"\\to")};
  t::plain_main_window_t target_frame{1, {720, 100, 920, 300}, true};
  HWND target_window = target_frame.get_handle();
  // Every point of the window hits the item at x = 0.
  struct origin_view_t : t::dnd_view_t {
    g_t::path_t* dt_hit_test(int, int y) override { return t::dnd_view_t::dt_hit_test(0, y); }
  } over;
  over.items = view.items;
  com_ptr_t<g_t::drop_target_t> target;
  target.attach(new g_t::drop_target_t(&over, &host, target_window));
  allowed_recorder_t recorder(target.get());
  ASSERT_EQ(::RegisterDragDrop(target_window, &recorder), S_OK);
  ::SetCursorPos(800, 200);
  {
    // The key is held only inside this block, which ends after the drop.
    t::modifier_keys_t alt(true, false, false);
    send(WM_LBUTTONDOWN, path_x, 5, MK_LBUTTON);
    send(WM_MOUSEMOVE, path_x, -200);
  }
  ::RevokeDragDrop(target_window);
  ASSERT_FALSE(recorder.allowed.empty()) << "the drag reached the window under the cursor";
  EXPECT_EQ(recorder.allowed[0] & DROPEFFECT_MOVE, 0u);
  EXPECT_NE(recorder.allowed[0] & DROPEFFECT_LINK, 0u);
  ASSERT_EQ(recorder.dropped.size(), 1u);
  EXPECT_EQ(recorder.dropped[0], static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_EQ(t::folder_names(dir + L"\\to"), (std::vector<std::wstring>{L"x.lnk"}));
  EXPECT_FALSE(host.dragging);
}

TEST_F(statusbar_test, a_text_pane_copies_its_text_and_a_path_pane_shows_the_items_menu) {
  // WM_CONTEXTMENU carries screen coordinates, unlike the mouse messages that send makes.
  auto context_menu = [&](int x) {
    POINT p = {x, 5};
    ::ClientToScreen(bar->hwnd(), &p);
    ::SendMessageW(bar->hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar->hwnd()),
                   MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
  };
  // A known text, so that an untouched clipboard can be told from a copy.
  bar->copy_text(L"before");
  context_menu(590);
  EXPECT_EQ(clipboard_text(host.get_handle()), L"before") << "outside every pane nothing is offered";
  ::PostMessageW(host.get_handle(), WM_KEYDOWN, VK_LEFT, 0);
  context_menu(20);
  EXPECT_EQ(clipboard_text(host.get_handle()), L"before") << "dismissed";
  // Queued beforehand, because the menu runs inside the sent WM_CONTEXTMENU and the test gets
  // control back only when it has closed. Down marks the first entry and Return picks it.
  for (WPARAM key : {VK_DOWN, VK_RETURN}) ::PostMessageW(host.get_handle(), WM_KEYDOWN, key, 0);
  context_menu(20);
  EXPECT_EQ(clipboard_text(host.get_handle()), L"3 items");
  context_menu(path_x);
  ASSERT_EQ(host.context_menus.size(), 1u);
  EXPECT_EQ(g_t::filesys_t::get_filename(host.context_menus[0].c_str()), L"x.txt") << "the pane's item";
}

}  // namespace
