// Helpers of the folder tree tests. Test (UI) thread.
#include "tests/navigation/tree_support.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "core/base/cs.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"
#include "tests/support/async_op.h"
#include "tests/support/loop_until.h"
#include "tests/support/make_dirs.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {

// Sets up a folder tree on a recording host window and drives it as a user or the shell would.
// Setup builds the sandbox, then the host, then the frame whose view the helpers read. Path
// helpers turn a folder into the tree's own path text and run the change as an operation to its
// end, so a test can read the result straight away.
host_t::host_t(std::vector<opened_t>* log, int id, RECT place) : log(log), id(id), frame(id, place) {}

// The clones belong to this host, and the vector of pointers keeps their addresses valid as it
// grows. Ids go on from the host's: host 0 gives 1, then 2. A clone may not clone again; once the
// allowance is used up, the result is null.
pane_host_t* host_t::clone() {
  if (clones_left <= 0) return nullptr;
  --clones_left;
  clones.push_back(std::make_unique<host_t>(log, id + 1 + static_cast<int>(clones.size()), RECT{700, 100, 900, 300}));
  clones.back()->clones_left = 0;
  return clones.back().get();
}

change_links_t::change_links_t(std::vector<int> wids) {
  // saved_pins_ is still empty, so the swap both saves the process's pins and clears its list.
  std::swap(tree_view_t::get_pined_paths().entries, saved_pins_);
  view_links_t& links = view_links_t::inst();
  links.main_windows = [wids] {
    std::vector<main_window_entry_t> out;
    for (int wid : wids) out.push_back({wid, window_in_use});
    return out;
  };
  tree_view_t::install_change_links();
  // Made last, when the links it feeds are in place; the destructor drops it first for the same
  // reason.
  notify = std::make_unique<change_notify_t>(nullptr);
}

change_links_t::~change_links_t() {
  notify.reset();
  view_links_t::inst() = view_links_t();
  std::swap(tree_view_t::get_pined_paths().entries, saved_pins_);
  // After the swap back this holds the entries made during the test, which are owned here.
  for (tree_view_t::pin_t* entry : saved_pins_) delete entry;
}

std::unique_ptr<address_window_t> make_plain_bar(host_t* host) {
  address_window_t::owner_t owner;
  owner.window = host->get_handle();
  owner.show_path = [](path_t*, int, path_t*) {};
  owner.opened_text = [] { return std::wstring(); };
  return std::make_unique<address_window_t>(host, host->get_handle(), std::move(owner));
}

void remove_pl_root(pl_item_t* root) {
  filesys_t* fs = filesys_t::inst();
  lock_t l(fs->cs);
  // Unhooked and released under one hold of the lock, so no one taking it finds a released root.
  fs->pl_root = nullptr;
  root->release();
}

bool prepare_icon_marks(IImageList* list, int* base_index) {
  // The list keeps copies of the images: the icons go at the end.
  HICON base = ::CopyIcon(::LoadIconW(nullptr, IDI_WARNING));
  HICON mark = ::CopyIcon(::LoadIconW(nullptr, IDI_ERROR));
  int count = 0, index = -1;
  bool ok = SUCCEEDED(list->GetImageCount(&count));
  // Appends until images 4 and 5 exist: an empty list gets 6, one with 6 or more gets none.
  for (; ok && count < 6; ++count) ok = SUCCEEDED(list->ReplaceIcon(-1, base, &index));
  // The chain stops at the first refusal. The base goes in last, past image 5, so the marks cannot
  // overwrite it.
  ok = ok && SUCCEEDED(list->ReplaceIcon(4, mark, &index)) && SUCCEEDED(list->ReplaceIcon(5, mark, &index)) &&
       SUCCEEDED(list->ReplaceIcon(-1, base, base_index)) && SUCCEEDED(list->SetOverlayImage(5, 5));
  ::DestroyIcon(base);
  ::DestroyIcon(mark);
  filesys_t* fs = filesys_t::inst();
  if (!fs->link_icon) fs->link_icon = ::CopyIcon(::LoadIconW(nullptr, IDI_INFORMATION));
  return ok;
}

void notify_paths(LONG event, const std::wstring& a, const std::wstring& b) {
  ::SHChangeNotify(event, SHCNF_PATHW, a.c_str(), b.empty() ? nullptr : b.c_str());
}

void tree_test_t::SetUpTestSuite() { prepare_ui_thread(); }

void tree_test_t::SetUp() {
  contexts_left = filesys_t::tls_t::left_at_thread_exit();
  box = std::make_unique<sandbox_t>("tree");
  base = box->plain_dir();
  host = std::make_unique<host_t>(&opened);
  // A tree serving a file list: the frame only asks whether it has one.
  frame = std::make_unique<tree_window_t>(host.get(), reinterpret_cast<filelist_window_t*>(1), nullptr);
  view = frame->view.get();
  ::ShowWindow(frame->hwnd(), SW_SHOW);
  size_frame(300, 400);
}

void tree_test_t::TearDown() {
  EXPECT_TRUE(run_until([this] {
    lock_t lock(cs_t::inst());
    return view->update_list.empty();
  }));
  settle();
  // The frame points at the host, so it goes first, and view is not valid after this. The sandbox
  // goes last, after the windows that show its folders.
  frame.reset();
  host.reset();
  box.reset();
  EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), contexts_left)
      << "a thread of the tree, a list or the bar ended without releasing its shell context";
}

bool tree_test_t::run_until(const std::function<bool()>& done, DWORD ms) { return loop_until(done, ms); }

void tree_test_t::settle(DWORD ms) { loop_for(ms); }

std::string tree_test_t::run_op(std::function<void()> body) { return run_async_op(host->get_id(), std::move(body)); }

std::wstring tree_test_t::make_dirs(const std::wstring& relative) { return test::make_dirs(base, relative); }

std::wstring tree_test_t::text_of(const std::wstring& dir) {
  path_t p;
  EXPECT_TRUE(filesys_t::inst()->make_path(p, dir.c_str()));
  return p.path.c_str();
}

void tree_test_t::show(const std::wstring& dir) {
  path_t p;
  ASSERT_TRUE(filesys_t::inst()->make_path(p, dir.c_str()));
  ASSERT_EQ(run_op([this, p] { frame->set_path_async(&p); }), "done");
}

tree_view_t::item_t* tree_test_t::open(const std::wstring& dir) {
  const std::wstring text = text_of(dir);
  tree_view_t::item_t* opened_item = nullptr;
  // The locals are captured by reference, which holds because run_op returns only after the
  // operation has ended.
  EXPECT_EQ(run_op([&] {
              opened_item = view->open_item_async(text);
              view->update_traverse();
            }),
            "done");
  return opened_item;
}

void tree_test_t::size_frame(int w, int h) {
  ::SetWindowPos(frame->hwnd(), nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

std::vector<std::wstring> tree_test_t::rows() const {
  std::vector<std::wstring> out;
  for (tree_view_t::item_t* item : view->disp_list)
    out.push_back(std::to_wstring(item->level) + L" " + item->path.disp_name.c_str());
  return out;
}

int tree_test_t::row_of(const std::wstring& name) const {
  for (size_t r = 0; r < view->disp_list.size(); ++r)
    if (name == view->disp_list[r]->path.disp_name.c_str()) return static_cast<int>(r);
  return -1;
}

POINT tree_test_t::label_point(int row) const {
  tree_view_t::item_t* item = view->disp_list[static_cast<size_t>(row)];
  // Horizontal scrolling counts in indents: level 2, indent 16, box 12, pin column 20 and position
  // 1 give 32 + 12 + 20 + 4 - 16 = 52.
  const int x = item->level * view->indent + view->box_width + view->pin_width + 4 - frame->h_scrollbar->pos * view->indent;
  return {x, row * view->get_item_height() + view->get_item_height() / 2};
}

void tree_test_t::mouse(UINT message, POINT p, WPARAM keys) {
  ::SendMessageW(view->hwnd(), message, keys, MAKELPARAM(p.x, p.y));
}

int tree_test_t::count_items(tree_view_t::item_t* item) {
  int n = 1;
  for (tree_view_t::item_t* child : item->children) n += count_items(child);
  return n;
}

}  // namespace g_t::test
