// Starting an item in the player view: its target and source, a fresh playback process driven in a
// fixed command order (or a prepared one handed over), the end of the previous process, and the
// install that records the item in the playlist tree. UI thread, inside async operations.
#include <windows.h>
#include <mmsystem.h>
#include <shlwapi.h>

#include <cstdlib>

#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/view/keep_awake.h"
#include "player/view/player_seams.h"
#include "player/view/load_thumb_thread.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

bool same_text(const wchar_t* a, const wchar_t* b) { return ::lstrcmpiW(a, b) == 0; }

// Frees the item's bytes read for a start when the start leaves.
struct bytes_holder_t {
  void* p = nullptr;
  ~bytes_holder_t() { std::free(p); }
};

}  // namespace

player_view_t::process_t* player_view_t::start_process() {
  try {
    return new process_t();
  } catch (const process_t::start_failed_t& refused) {
    // The operation's end shows the plain failure notice; this one, shown first, stays in its place and
    // says which program and why.
    const std::wstring notice = std::wstring(language_t::inst()->get_text(L"失敗しました")) + L" " + refused.program +
                                L": " + system_error_text(refused.error);
    show_notice(notice.c_str());
    throw;
  }
}

void player_view_t::wait_for_releases() {
  if (pending_preload_releases == 0) return;
  // The pool threads report with a message sent to this window, so the UI thread must go on taking
  // messages; a plain wait would hold up the very reports it waits for.
  message_loop([this] { return pending_preload_releases == 0; });
}

// Found or new, the entry comes back with a reference that the caller must release.
pl_item_t* player_view_t::find_or_make_entry(path_t* p, bool reuse_entry) {
  filesys_t* fs = filesys_t::inst();
  pl_item_t* own = nullptr;
  pl_item_t* found = nullptr;
  {
    lock_t l(lock);
    // Windows numbered MAX_WINDOW or higher share the node at that index.
    own = fs->pl_root ? fs->pl_root->temp[g_wid < MAX_WINDOW ? g_wid : MAX_WINDOW] : nullptr;
    if (!own) throw failed_t();
    own->ref_count.fetch_add(1);
    // No break on a hit: of several children with this path the last one is taken.
    if (reuse_entry)
      for (pl_item_t* child : *own)
        if (child->is_path_assign && same_text(child->path.path.c_str(), p->path.c_str())) found = child;
    if (found) found->ref_count.fetch_add(1);
  }
  pl_hold_t own_hold(own);
  own->release();
  if (found) return found;
  auto* entry = new pl_item_t();
  entry->is_path_assign = 1;
  entry->path = *p;
  entry->name = p->disp_name;
  entry->unique_name = p->disp_name;
  fs->insert_pl_items(own->children_back(), &entry, 1);
  return entry;
}

void player_view_t::reshuffle_walk(pl_item_t* entry, int shuffle_depth) {
  pl_hold_t hold(entry);
  // Climbs from the entry towards the root, comparing each level's full path length with the
  // limit. With a limit of 10, an entry of length 18 leaves its parent's order alone, while that
  // parent, of length 10, lets the node above it be shuffled. At -1 nothing is shuffled, which
  // relies on the cast to int in the test.
  for (pl_item_t* e = entry; e && e->parent;) {
    pl_item_t* parent = e->parent;
    if (parent->is_shuffle && static_cast<int>(e->get_fullpath().size()) <= shuffle_depth)
      filesys_t::inst()->do_shuffle(parent, e);
    if (parent->play_mode != pl_play_next && parent->play_mode != pl_play_skip) break;
    e = parent;
  }
}

void player_view_t::play_async(path_t given, unsigned start, bool reuse_entry, bool keep_preloads, bool preload_only,
                               int shuffle_depth) {
  filesys_t* fs = filesys_t::inst();
  if (!keep_preloads) release_preloads();

  // Asked to play what is already there, the call doesn't start a second process. `given` may name
  // the item by its own path or by its playlist path, so both are compared.
  if (current_item && current_item->is_path_assign && process) {
    bool same = same_text(current_item->path.path.c_str(), given.path.c_str()) ||
                same_text(current_item->get_fullpath().c_str(), given.path.c_str());
    if (same) {
      if (process->state != 2) pw->play_async();
      return;
    }
  }

  // Target and source, on a pool thread.
  path_t target;
  std::wstring text;
  bytes_holder_t bytes;
  int size = 0;
  a_wait([&] {
    if (given.is_pl_item) {
      lock_t l(lock);
      pl_item_t* entry = given.pl_item;
      if (!entry || !entry->is_path_assign || entry->path.is_folder()) failed_a_wait();
      target = entry->path;
    } else {
      target = given;
    }
    if (target.is_archive_member()) {
      bytes.p = fs->get_file_data(&target, &size);
    } else if (target.get_attributes() & SFGAO_LINK) {
      path_t linked;
      if (fs->expand_link(&linked, &target)) text = fs->get_real_path(&linked);
    } else {
      text = fs->get_real_path(&given);
    }
    if (text.empty() && !bytes.p) failed_a_wait();
  });

  if (preload_only) {
    preload(text.c_str(), bytes.p, size);
    bytes.p = nullptr;  // the preload frees them
    return;
  }

  // A prepared process skips the steps of the fresh start and goes straight to install().
  process_t* p = take_preload(text.c_str());
  if (!p) {
    // Fresh start.
    process_ref_t fresh(start_process());
    // On only around the steps whose failure is put down to the item. A graph that can't be built
    // marks the playlist entry to be skipped; a failure while the outputs are set up, or while the
    // old process is ended, doesn't.
    bool marks_skip = false;
    try {
      pw->update_ds_filter_menu();
      ds_filter_t filter;
      const bool has_filter = get_ds_filter(&filter);
      fresh->set_window_async(handle.get());
      marks_skip = true;
      if (has_filter) fresh->set_ds_filter_async(&filter);
      marks_skip = false;
      init_audio_outputs(fresh.get());
      marks_skip = true;
      if (bytes.p)
        fresh->set_mem_async(bytes.p, size, start);
      else
        fresh->set_path_async(text.c_str(), start);
      marks_skip = false;
      // The old process ends only after the new one has accepted its source, so a refused source
      // leaves the current item playing. The extra reference covers the wait, during which the
      // view may drop the process.
      if (process_t* old = process) {
        old->add_ref();
        process_ref_t old_hold(old);
        a_wait([old] { old->terminate(); });
      }
      // Dropped preloads and the old renderer are gone before the graph is built.
      release_preloads();
      a_wait([this] { kill_stale_renderer(); });
      wait_for_releases();
      // Saved while `process` still is the old one; 0xFFFFFFFF isn't kept as a position but clears
      // it.
      if (current_item && process) {
        const uint32_t left_at = process->position;
        if (left_at != 0xFFFFFFFFu)
          current_item->set_current(left_at);
        else
          current_item->clear_current();
      }
      marks_skip = true;
      fresh->init_graph_async();
      marks_skip = false;
      ::KillTimer(handle.get(), poll_timer);
      init_source_streams_async(fresh.get());
      marks_skip = true;
      fresh->set_pre_volume_async(pre_volume);
      fresh->play_async();
    } catch (const failed_t&) {
      if (marks_skip && given.is_pl_item) {
        lock_t l(lock);
        if (given.pl_item) given.pl_item->play_mode = pl_play_skip;
        filesys_t::set_dirty(saver_playlist);
      }
      throw;
    }
    p = fresh.release();
  }
  install(p, given, reuse_entry, shuffle_depth);
}

void player_view_t::install(process_t* p, const path_t& given, bool reuse_entry, int shuffle_depth) {
  filesys_t* fs = filesys_t::inst();
  cancel_other_a_sync(0x21, 0);
  ::KillTimer(handle.get(), poll_timer);
  if (player_seams_t::inst().clear_find_playing_mark) player_seams_t::inst().clear_find_playing_mark(wid);
  set_current_process(p);
  try {
    p->update_async();
  } catch (const failed_t&) {
  }
  {
    // Asked on a pool thread: the view may let go of the process meanwhile.
    p->add_ref();
    process_ref_t hold(p);
    std::vector<ds_graph_item_t> graph;
    a_wait([p, &graph] { p->get_ds_graph(&graph); });
    ds_graph_items = std::move(graph);
  }
  path = given;
  const std::wstring name = fs->get_filename_link(&path);
  const wchar_t* ext = ::PathFindExtensionW(name.c_str());
  // The poll multiplies the duration of these by the repeat setting: 1200 ms with 3 repeats ends
  // at 3600.
  is_anime_pic = same_text(ext, L".gif") || same_text(ext, L".agif");

  // Noted before `current_item` changes: going from one of the window's own entries to another
  // doesn't mark the playlist for saving.
  const bool old_was_own = current_item && current_item->is_window_child();
  // Other threads take the playing node with a reference under `lock`: it changes only under it.
  pl_item_t* left = nullptr;
  {
    lock_t l(lock);
    left = current_item;
    current_item = nullptr;
  }
  if (left) left->release();
  if (path.is_pl_item) {
    lock_t l(lock);
    current_item = path.pl_item;
    if (current_item) current_item->ref_count.fetch_add(1);
  }
  if (!current_item) {
    pl_item_t* entry = find_or_make_entry(&path, reuse_entry);
    {
      lock_t l(lock);
      current_item = entry;
    }
    // The limit was the length of the given path; once an entry in the window's node stands for
    // it, the entry's full path counts. With 20 given and 34 for the entry, the limit becomes 34,
    // so the entry's own level still passes. -1 stays as it is.
    if (shuffle_depth != -1) shuffle_depth = static_cast<int>(current_item->get_fullpath().size());
  }
  current_item->set_current(process->position);
  {
    lock_t l(lock);
    if (current_item->play_mode == pl_play_skip) current_item->play_mode = pl_play_next;
    if (current_item->parent) current_item->parent->reset_play_mode();
  }
  reshuffle_walk(current_item, shuffle_depth);
  if (!(old_was_own && current_item->is_window_child())) filesys_t::set_dirty(saver_playlist);
  pw->update_ao_menu();
  pw->update_source_menu();
  pw->update_ui();
  show_new_graph();
  if (player_seams_t::inst().update_traverse) player_seams_t::inst().update_traverse();

  bool video = false;
  try {
    // When this question fails, the item counts as not being video, and the thumbnail thread is
    // woken for it.
    video = process->is_video_async();
  } catch (const failed_t&) {
  }
  is_video = video;
  {
    lock_t l(lock);
    // Cleared before the thread is woken, so that the former item's thumbnail isn't taken for the
    // new one's.
    thumb_ready = false;
    thumb_res.release();
    thumb_bmp.reset();
    if (is_video) last_repaint_time = ::timeGetTime();
  }
  if (!is_video) load_thumb_thread->wake();
  // For an item of duration 0 the poll measures from here and ends it once `player_pic_time` has
  // passed, for example after 5000 ms.
  play_start_time = ::timeGetTime();
  ::SetTimer(handle.get(), poll_timer, 200, nullptr);
  keep_awake_t::hold(this);
  if (player_seams_t::inst().set_window_text) player_seams_t::inst().set_window_text(wid, &path);
}

}  // namespace g_t
