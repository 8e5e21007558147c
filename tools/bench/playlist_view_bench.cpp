// Playlist view benchmark: one open node of 10,000 and of 100,000 entries in the playlist view of a
// plain frame; the time of rebuilding the rows (update_traverse), of painting a full page, and of one
// scroll step (with its paint) while the three icon threads work. Usage: playlist_view_bench [rounds].
// UI thread.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_window.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/ui_test_support.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::pl_item_t;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

pl_item_t* make_tree(int entries) {
  auto* root = new pl_item_t(true);
  root->name.assign(L"<Playlist>");
  root->unique_name.assign(L"<Playlist>");
  auto* list = new pl_item_t();
  list->name.assign(L"list");
  list->unique_name.assign(L"list");
  root->add_child(list);
  for (int i = 0; i < entries; ++i) {
    auto* node = new pl_item_t();
    const std::wstring name = L"track " + std::to_wstring(i) + (i % 10 == 0 ? L".exe" : L".mp3");
    node->is_path_assign = 1;
    node->path.path.assign((L"C:\\media\\" + name).c_str());
    node->path.disp_name.assign(name.c_str());
    node->path.attributes = SFGAO_FILESYSTEM | SFGAO_STREAM;
    node->name.assign(name.c_str());
    node->unique_name.assign(name.c_str());
    list->add_child(node);
  }
  g_t::wid_scope_t scope(0);
  root->mark_open();
  list->mark_open();
  return root;
}

void paint(HWND window) {
  ::InvalidateRect(window, nullptr, FALSE);
  ::UpdateWindow(window);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  g_t::test::init_com();
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  std::vector<g_t::test::pl_opened_t> log;
  for (int entries : {10000, 100000}) {
    pl_item_t* root = make_tree(entries);
    pl_item_t* saved;
    {
      g_t::lock_t l(fs->cs);
      saved = fs->pl_root;
      fs->pl_root = root;
    }
    {
      g_t::test::pl_host_t host(&log, 0, RECT{50, 50, 450, 850});
      g_t::wid_scope_t scope(0);
      auto pane = std::make_unique<g_t::playlist_window_t>(&host);
      ::ShowWindow(pane->hwnd(), SW_SHOW);
      ::MoveWindow(pane->hwnd(), 0, 0, 400, 800, TRUE);
      pane->layout(400, 800);
      g_t::playlist_view_t* view = pane->view.get();
      std::vector<double> traverse, page, step;
      for (int r = 0; r < rounds; ++r) {
        double t0 = now_seconds();
        view->update_traverse();
        traverse.push_back(now_seconds() - t0);
        t0 = now_seconds();
        paint(view->hwnd());
        page.push_back(now_seconds() - t0);
      }
      // The icon threads were woken by the last rebuild and every step wakes them again.
      for (int r = 0; r < 10 * rounds; ++r) {
        const double t0 = now_seconds();
        pane->v_scrollbar->set_pos(pane->v_scrollbar->pos + 1);
        paint(view->hwnd());
        step.push_back(now_seconds() - t0);
      }
      std::printf("%6d entries: update_traverse %.2f ms, full page paint %.2f ms, scroll step %.2f ms (medians)\n",
                  entries, median(traverse) * 1e3, median(page) * 1e3, median(step) * 1e3);
    }
    {
      g_t::lock_t l(fs->cs);
      fs->pl_root = saved;
    }
    root->release();
  }
  return 0;
}
