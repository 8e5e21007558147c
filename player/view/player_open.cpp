// The player view's openers: one path, a selection (entries in the window's own playlist node) and a
// folder or playlist node played from its first playable entry. UI thread, inside async operations.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

namespace {

bool same_text(const wchar_t* a, const wchar_t* b) { return ::lstrcmpiW(a, b) == 0; }

}  // namespace

void player_view_t::set_path_async(path_t p, bool reuse_entry, bool keep_preloads, bool preload_only,
                                   int shuffle_depth) {
  bool folder = false;
  // A pending link is resolved before the attributes are asked, so the choice below goes by what
  // the link leads to; `p` is this call's own copy.
  a_wait([&] {
    if (p.attributes & ATTR_LINK_PENDING) {
      if (p.kind != 0) p.everything_parse();
      p.resolve_link();
    }
    folder = (p.get_attributes() & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0;
  });
  if (folder)
    set_folder_path_async(p, reuse_entry, shuffle_depth);
  else
    play_async(p, 0, reuse_entry, keep_preloads, preload_only, shuffle_depth);
}

void player_view_t::set_paths_async(path_t** paths, int count) {
  std::vector<path_t> copies;
  for (int i = 0; i < count; ++i) copies.push_back(*paths[i]);
  if (copies.size() == 1) {
    // The length of the path text serves as the shuffle limit: reshuffle_walk() leaves alone the
    // levels whose entry has a longer full path.
    const int depth = static_cast<int>(copies[0].path.size());
    set_path_async(copies[0], false, false, false, depth);
    return;
  }
  if (copies.empty()) failed_a_sync();
  // One playlist entry among several paths refuses the whole selection before any entry has been
  // made.
  for (const path_t& p : copies)
    if (p.is_pl_item) failed_a_sync();
  pl_item_t* first = nullptr;
  for (path_t& p : copies) {
    // With false, nothing is looked up: a path given twice gets two entries. Each call hands over
    // a reference, and only the first entry's is kept for now.
    pl_item_t* entry = find_or_make_entry(&p, false);
    if (!first)
      first = entry;
    else
      entry->release();
  }
  pl_hold_t hold(first);
  first->release();
  std::wstring text;
  {
    lock_t l(lock);
    text = first->get_fullpath();
  }
  path_t made;
  bool ok = false;
  a_wait([&] { ok = filesys_t::inst()->make_path(made, text.c_str()); });
  if (!ok) failed_a_sync();
  const int depth = static_cast<int>(made.path.size());
  set_path_async(made, false, false, false, depth);
}

void player_view_t::set_folder_path_async(path_t p, bool reuse_entry, int shuffle_depth) {
  filesys_t* fs = filesys_t::inst();
  pl_item_t* folder = nullptr;
  if (p.is_pl_item) {
    lock_t l(lock);
    folder = p.pl_item;
    if (folder) folder->ref_count.fetch_add(1);
  }
  if (!folder) folder = find_or_make_entry(&p, reuse_entry);
  pl_hold_t folder_hold(folder);
  folder->release();
  fs->update_pl_item_async(folder);
  reset_barrier();
  pl_item_t* first = get_item_async(folder, true, false);
  if (!first) failed_a_sync();
  pl_hold_t first_hold(first);
  first->release();
  pl_item_t* item = first;
  // Each pass of the loop gives up one reference to its item, so the first one needs its own.
  // `first_hold` keeps that node alive for the whole walk, or the comparison of pointers below
  // could meet a freed one.
  item->ref_count.fetch_add(1);
  for (;;) {
    pl_hold_t item_hold(item);
    item->release();
    bool pass_over = !item->is_path_assign || item->path.is_folder();
    if (!pass_over) {
      std::wstring text, current_text;
      unsigned start = 0;
      {
        lock_t l(lock);
        text = item->get_fullpath();
        if (current_item) current_text = current_item->get_fullpath();
        // The parent remembers one child by name and position: if it holds "b" at 90000, only "b"
        // resumes there and its siblings start at 0.
        if (item->parent && same_text(item->parent->current_name.c_str(), item->unique_name.c_str()))
          start = item->parent->current_pos;
      }
      // This item is already in the player: it isn't started afresh, only set going when its state
      // isn't 2.
      if (current_item && process && same_text(current_text.c_str(), text.c_str())) {
        if (process->state != 2) pw->play_async();
        return;
      }
      path_t made;
      bool ok = false;
      a_wait([&] { ok = fs->make_path(made, text.c_str()); });
      if (ok) {
        try {
          play_async(made, start, true, false, false, shuffle_depth);
          return;
        } catch (const process_t::start_failed_t&) {
          throw;  // no entry can play while the playback program cannot start: none is marked
        } catch (const failed_t&) {
        }
      }
      {
        lock_t l(lock);
        item->play_mode = pl_play_skip;
      }
      filesys_t::set_dirty(saver_playlist);
    }
    pl_item_t* next = next_item_async(item, false, true, false);
    if (!next) return;
    // The walk has come round: with A, B and C all failing, the step from C gives A, and without
    // this test it would circle for ever.
    if (next == first) {
      next->release();
      return;
    }
    item = next;
  }
}

}  // namespace g_t
