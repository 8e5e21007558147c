// Helpers of the playlist view tests. Test (UI) thread.
#include "tests/panes/playlist_support.h"

#include <windows.h>
#include <shlobj.h>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "tests/support/loop_until.h"
#include "tests/support/playlist_nodes.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {

// Builds a small playlist in memory and shows it in two windows, so tests can drive real panes and
// read back their rows. Setup swaps the file system's tree for a fresh root, then makes a host and
// a pane per window index; teardown undoes this. Tests add nodes, open them, rebuild a view and
// compare its rows or send it mouse messages. Open requests only reach a shared log, which copies
// the path texts.
pl_host_t::pl_host_t(std::vector<pl_opened_t>* log, int id, RECT place) : log(log), id(id), frame(id, place) {}

void pl_host_t::open_player_path_async(path_t* path, bool) { log->push_back({"player", id, {path->path.c_str()}}); }

void pl_host_t::open_viewer_paths_async(path_t** paths, int count) {
  pl_opened_t o{"viewer", id, {}};
  for (int i = 0; i < count; ++i) o.paths.push_back(paths[i]->path.c_str());
  log->push_back(o);
}

void pl_host_t::open_player_paths_async(path_t** paths, int count, bool) {
  // A batch gets its own tag, so a test can tell it from a single "player" call even when it holds
  // one path.
  pl_opened_t o{"players", id, {}};
  for (int i = 0; i < count; ++i) o.paths.push_back(paths[i]->path.c_str());
  log->push_back(o);
}

void playlist_test_t::SetUpTestSuite() { prepare_ui_thread(); }

void playlist_test_t::SetUp() {
  filesys_t* fs = filesys_t::inst();
  root = new_pl_root();
  {
    lock_t l(fs->cs);
    saved_root = fs->pl_root;
    fs->pl_root = root;
  }
  for (int wid = 0; wid < 2; ++wid) {
    // The frames stand side by side: window 0 spans x 100 to 500, window 1 x 520 to 920.
    hosts.push_back(std::make_unique<pl_host_t>(&opened, wid, RECT{100 + 420 * wid, 100, 500 + 420 * wid, 700}));
    wid_scope_t scope(wid);
    root->mark_open();
    panes.push_back(std::make_unique<playlist_window_t>(hosts.back().get()));
    ::ShowWindow(panes.back()->hwnd(), SW_SHOW);
    // The callback reads the slot at each call, so a test can set playing[wid] later without
    // registering again.
    const pl_item_t** slot = &playing[wid];
    pl_window_links_t::set_playing_node(wid, [slot] { return *slot; });
  }
  for (int wid = 0; wid < 2; ++wid) size_pane(wid, 300, 400);
}

void playlist_test_t::TearDown() {
  // The callbacks point into this fixture, so they go first; panes follow before the hosts whose
  // raw pointers they were given.
  for (int wid = 0; wid < 2; ++wid) pl_window_links_t::set_playing_node(wid, nullptr);
  panes.clear();
  hosts.clear();
  filesys_t* fs = filesys_t::inst();
  {
    lock_t l(fs->cs);
    fs->pl_root = saved_root;
  }
  root->release();
}

pl_item_t* playlist_test_t::folder(pl_item_t* parent, const wchar_t* name) { return add_folder(parent, name); }

pl_item_t* playlist_test_t::entry(pl_item_t* parent, const wchar_t* name, bool is_folder) {
  auto* node = new pl_item_t();
  node->is_path_assign = 1;
  std::wstring text = std::wstring(L"C:\\media\\") + name;
  node->path.path.assign(text.c_str());
  node->path.disp_name.assign(name);
  node->path.attributes = is_folder ? (SFGAO_FOLDER | SFGAO_FILESYSTEM) : (SFGAO_FILESYSTEM | SFGAO_STREAM);
  node->name.assign(name);
  node->unique_name.assign(name);
  parent->add_child(node);
  return node;
}

void playlist_test_t::open_in(int wid, pl_item_t* node) {
  wid_scope_t scope(wid);
  node->mark_open();
}

void playlist_test_t::size_pane(int wid, int w, int h) {
  wid_scope_t scope(wid);
  // The strip's height depends on the width, so it is measured first and added to keep h for the
  // view.
  const int strip = pane(wid)->pltw->calc_height(w);
  ::MoveWindow(pane(wid)->hwnd(), 0, 0, w, strip + h, TRUE);
  pane(wid)->layout(w, strip + h);
}

void playlist_test_t::rebuild(int wid) {
  wid_scope_t scope(wid);
  view(wid)->update_traverse();
}

namespace {

std::wstring row_text(const pl_item_t* node, int wid) {
  return std::to_wstring(node->view[wid].depth) + L" " + (node->is_placeholder ? L"(end)" : node->name.c_str());
}

}  // namespace

std::vector<std::wstring> playlist_test_t::rows_of(int wid) {
  std::vector<std::wstring> out;
  for (pl_item_t* node : view(wid)->rows) out.push_back(row_text(node, wid));
  return out;
}

std::vector<std::wstring> playlist_test_t::display_of(int wid) {
  std::vector<std::wstring> out;
  for (pl_item_t* node : view(wid)->disp_rows) out.push_back(row_text(node, wid));
  return out;
}

bool playlist_test_t::run_until(const std::function<bool()>& done, DWORD ms) { return loop_until(done, ms); }

void playlist_test_t::mouse(int wid, UINT message, int x, int y, WPARAM keys) {
  ::SendMessageW(view(wid)->hwnd(), message, keys, MAKELPARAM(x, y));
}

POINT playlist_test_t::name_point(int wid, int row) {
  playlist_view_t* v = view(wid);
  const pl_item_t* node = v->rows[static_cast<size_t>(row)];
  // The display slot, not the row index, gives y, as scrolling and sticky rows separate them: slot
  // 3 at height 20 gives y 70.
  const int slot = node->view[wid].disp_row;
  const int x = (node->view[wid].depth - v->h_pos()) * v->indent + v->icon_size + v->mark_width + 2;
  return {x, slot * v->get_item_height() + v->get_item_height() / 2};
}

void playlist_test_t::paint(int wid) {
  ::InvalidateRect(view(wid)->hwnd(), nullptr, FALSE);
  ::UpdateWindow(view(wid)->hwnd());
}

}  // namespace g_t::test
