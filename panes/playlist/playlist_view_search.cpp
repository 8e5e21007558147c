// The playlist view's searches: the quick one over the rows shown, and the full one over the whole tree
// that also asks the Everything tool and matches bound entries by their real paths. UI thread; the full
// search runs on a fiber, its comparisons and refreshes on pool threads.
#include <windows.h>

#include <cwchar>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "filesys/search/everything_list.h"
#include "filesys/search/everything_t.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_tool_window.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"

namespace g_t {

namespace {

// Whether `text` is equal to the start of `s` without regard to case, over the length of `text`.
bool starts_with_nocase(const std::wstring& s, const std::wstring& text) {
  return s.size() >= text.size() && ::_wcsnicmp(s.c_str(), text.c_str(), text.size()) == 0;
}

}  // namespace

bool playlist_view_t::name_matches(const std::wstring& name, const std::wstring& text) {
  if (name.empty() || text.empty() || text.size() > name.size()) return false;
  for (size_t i = 0; i + text.size() <= name.size(); ++i)
    if (::_wcsnicmp(name.c_str() + i, text.c_str(), text.size()) == 0) return true;
  return false;
}

std::wstring playlist_view_t::search_box_text() const {
  HWND box = plw->get_search_edit();
  if (!box) return {};
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return text;
}

void playlist_view_t::search_memory(bool backward) {
  const std::wstring text = search_box_text();
  if (text.empty()) return;
  pl_item_t* found = nullptr;
  {
    lock_t l(lock);
    const int n = rows_size();
    const int f = focus_row >= 0 && focus_row < n ? focus_row : -1;
    for (int k = 0; k < n && !found; ++k) {
      const int i = backward ? ((f < 0 ? 0 : f) - k - 1 + n) % n : (f + 1 + k) % n;
      pl_item_t* node = rows[static_cast<size_t>(i)];
      if (!node->is_placeholder && name_matches(node->name.c_str(), text)) found = node;
    }
    if (found) found->ref_count.fetch_add(1);
  }
  if (!found) return;
  search_item(found);
  found->release();
}

void playlist_view_t::search_item(pl_item_t* node) {
  lock_t l(lock);
  node->ref_count.fetch_add(1);
  if (search_hit) search_hit->release();
  search_hit = node;
  update_traverse();
  const int row = node->view[wid].row;
  if (row >= 0) select_item(row);
}

void playlist_view_t::search_start_async_nob(std::vector<search_result_t>& results, const std::wstring& text) {
  results.clear();
  std::wstring query = text;
  bool match_path = false, regex = false;
  for (wchar_t& c : query) {
    if (c == L'/') {
      c = L'\\';
      match_path = true;
    } else if (c == 0x3000) {
      c = L' ';
    }
  }
  if (!query.empty() && query[0] == L'?') {
    query.erase(0, 1);
    regex = true;
  }
  EVERYTHING_IPC_LISTW* list = everything_t::inst()->search_async_nob(query.c_str(), match_path, regex);
  if (!list) return;
  const uint32_t n = everything_list::count(list);
  results.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const everything_list::item_t item = everything_list::item(list, i);
    results.push_back(item.path.empty() ? item.name : item.path + L"\\" + item.name);
  }
  ::free(list);
}

void playlist_view_t::match_real_path(const std::vector<search_result_t>& results, pl_item_t* node, bool* equal,
                                      bool* prefix) {
  *equal = *prefix = false;
  if (!node->is_path_assign || node->path.is_archive_member()) return;
  a_wait([&] {
    const std::wstring real = filesys_t::inst()->get_real_path(&node->path);
    if (real.empty()) return;
    for (const search_result_t& r : results) {
      if (r.size() == real.size() && ::_wcsicmp(r.c_str(), real.c_str()) == 0) *equal = true;
      if (starts_with_nocase(r, real)) *prefix = true;
    }
  });
}

bool playlist_view_t::search_test(const std::vector<search_result_t>& results, const std::wstring& text,
                                  pl_item_t* node, bool passed_start, bool backward, bool* refresh) {
  if (!passed_start) return false;
  bool hit = name_matches(node->name.c_str(), text);
  if (!hit && node->is_path_assign && !node->path.is_archive_member()) {
    bool prefix = false;
    match_real_path(results, node, &hit, &prefix);
    if (!backward && (prefix || !node->path.is_filesystem())) *refresh = true;
  }
  if (hit) {
    barrier();
    search_item(node);
  }
  return hit;
}

bool playlist_view_t::search_async(const std::vector<search_result_t>& results, const std::wstring& text,
                                   pl_item_t* node, bool* passed_start, bool backward, pl_item_t* start) {
  pl_hold_t hold(node);
  bool refresh = false;
  if (search_test(results, text, node, *passed_start, backward, &refresh)) return true;
  if (!start || node == start) {
    *passed_start = true;
    if (backward) return false;
    if (node->is_path_assign && !node->path.is_archive_member()) {
      bool equal = false, prefix = false;
      match_real_path(results, node, &equal, &prefix);
      refresh = prefix || !node->path.is_filesystem();
    }
  }
  filesys_t* fs = filesys_t::inst();
  bool on_hit_chain = false;
  {
    lock_t l(lock);
    for (const pl_item_t* p = search_hit; p && !on_hit_chain; p = p->parent) on_hit_chain = p == node;
  }
  if (node->is_path_assign && (on_hit_chain || refresh)) fs->update_pl_item_async(node);
  std::vector<pl_item_t*> children;
  {
    lock_t l(fs->cs);
    for (pl_item_t* child : node->get_children())
      if (!child->is_placeholder) {
        child->ref_count.fetch_add(1);
        children.push_back(child);
      }
  }
  struct release_t {
    std::vector<pl_item_t*>& nodes;
    ~release_t() { release_all(nodes); }
  } release{children};
  const size_t n = children.size();
  for (size_t k = 0; k < n; ++k) {
    pl_item_t* child = children[backward ? n - 1 - k : k];
    reset_barrier();
    if (search_async(results, text, child, passed_start, backward, start)) return true;
    if ((::GetAsyncKeyState(VK_ESCAPE) & 1) || (playlist_seams_t::inst().is_search_cancelled && playlist_seams_t::inst().is_search_cancelled(mw))) throw cancel_t();
  }
  if (!backward) return false;
  return search_test(results, text, node, *passed_start, backward, &refresh);
}

void playlist_view_t::search_full_async(bool backward) {
  playlist_seams_t& seams = playlist_seams_t::inst();
  if (seams.show_search_message) seams.show_search_message(mw, true);
  struct hide_t {
    playlist_seams_t& seams;
    pane_host_t* mw;
    ~hide_t() {
      if (seams.show_search_message) seams.show_search_message(mw, false);
    }
  } hide{seams, mw};
  const std::wstring text = search_box_text();
  pl_item_t* start = nullptr;
  {
    lock_t l(lock);
    if (focus_row >= 0 && focus_row < rows_size()) start = rows[static_cast<size_t>(focus_row)];
    else start = search_hit;
    if (start) start->ref_count.fetch_add(1);
  }
  struct start_release_t {
    pl_item_t* node;
    ~start_release_t() {
      if (node) node->release();
    }
  } start_release{start};
  pl_item_t* root = nullptr;
  {
    filesys_t* fs = filesys_t::inst();
    lock_t l(fs->cs);
    root = fs->pl_root;
  }
  if (!root) return;
  if (::_wcsicmp(text.c_str(), last_search_text.c_str()) == 0) {
    if (last_search_text.empty()) return;
    bool passed = false;
    search_async(last_results, text, root, &passed, backward, start);
  } else if (!text.empty()) {
    std::vector<search_result_t> results;
    search_start_async_nob(results, text);
    bool passed = start == nullptr;
    search_async(results, text, root, &passed, backward, start);
    last_search_text = text;
    last_results = std::move(results);
  }
}

}  // namespace g_t
