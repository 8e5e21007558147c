// A node of the playlist tree: a virtual folder or a node assigned to a target path, with its stored
// children, one temporary child per main window on the root, and what each window's playlist pane
// shows of it. The tree is guarded by the file system's lock (the program-wide section); references
// and open counts change atomically and may be taken outside it. Per-window fields are indexed by the
// calling thread's window index (g_wid); 16 works for no window and sees no temporary node (its
// slots exist so that such a thread never reaches past the arrays).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/path_wstring.h"
#include "core/base/thread_record.h"
#include "filesys/paths/path_t.h"

namespace g_t {

using pl_play_mode_t = uint32_t;  // 0 next, 1 stop, 2 repeat, 3 skip
using pl_sort_mode_t = uint32_t;  // 0 none, 1 custom, 2 name, 3 folder, 4 same as the parent

constexpr pl_play_mode_t pl_play_next = 0;
constexpr pl_play_mode_t pl_play_stop = 1;
constexpr pl_play_mode_t pl_play_repeat = 2;
constexpr pl_play_mode_t pl_play_skip = 3;
constexpr pl_sort_mode_t pl_sort_none = 0;
constexpr pl_sort_mode_t pl_sort_custom = 1;
constexpr pl_sort_mode_t pl_sort_name = 2;
constexpr pl_sort_mode_t pl_sort_folder = 3;
constexpr pl_sort_mode_t pl_sort_parent = 4;

// Trees read from a file nest at most this deep; deeper files are damaged.
constexpr int pl_max_read_depth = 512;

class data_object_base_t;

struct pl_item_t {
  // What one window's playlist pane keeps of the node.
  struct window_view_t {
    int depth = 0;         // row depth set by collect_rows
    int row = -1;          // row index, -1 when not shown
    int disp_row = -1;     // display slot, -1 when not shown
    int name_width = 0;    // 0: not measured yet
    int bold_name_width = 0;
    uint8_t is_name_cut = 0;
    HICON icon = nullptr;  // owned; replaced under both locks
    int icon_size = 0;     // the size `icon` was loaded for
    uint8_t is_no_icon = 0;  // the item has no icon of its own
    int img_idx = -1;        // system image-list index of its own icon, -1 none
    int mark_count = 0;      // marks drawn on the row last time
  };

  // The children as the calling window sees them: its temporary node (if any), then `children`.
  class iterator {
   public:
    iterator(const pl_item_t* list, int index) : list_(list), index_(index) {}
    pl_item_t* operator*() const { return list_->children_at(index_); }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const iterator& o) const { return list_ == o.list_ && index_ == o.index_; }
    bool operator!=(const iterator& o) const { return !(*this == o); }

   private:
    const pl_item_t* list_;
    int index_;
  };

  // A node with one reference and, unless it is a placeholder itself, its placeholder child.
  explicit pl_item_t(bool root = false, bool placeholder = false);
  pl_item_t(const pl_item_t&) = delete;
  pl_item_t& operator=(const pl_item_t&) = delete;

  // Drops one reference; the last one destroys the node and releases its subtree. The tree's own
  // reference may be dropped only after `parent` was cleared.
  void release();
  // A new ordinary node with the saved part of this subtree.
  pl_item_t* clone();

  int children_size() const;
  pl_item_t* children_at(int i) const;
  pl_item_t* children_back() const;  // the placeholder
  void children_insert(int i, pl_item_t* node);
  std::vector<pl_item_t*> get_children() const;
  int index_of(const pl_item_t* node) const;
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, children_size()); }
  // Appends `node` (before the placeholder) and makes this its parent; the tree takes over the
  // caller's reference.
  void add_child(pl_item_t* node);
  // The first child whose unique name equals `name` without regard to case.
  pl_item_t* find_child(const wchar_t* name) const;
  // The node named by a text that begins with this node's unique name; the node itself for "".
  pl_item_t* find_path(const wchar_t* text);

  std::wstring get_fullpath() const;
  bool is_in_tree() const;
  bool is_window_child() const;
  bool is_playing() const;
  bool is_search_hit() const;
  bool contains_playing() const;
  // The sort mode in force: mode 4 follows assigned parents up; 2 where it meets none.
  pl_sort_mode_t get_sort_mode() const;
  int get_depth();

  void set_current(uint32_t pos);
  void clear_current();
  void mark_open();
  void mark_closed();
  void invalidate_window();
  void detach_window_state(int wid);
  void reset_is_save();
  void check_is_save();
  // Drops unsaved entries that only the tree holds; true when no child but the placeholder is left.
  bool prune();
  void reset_play_mode();
  void reset_overlays();
  void update_max_depth();
  // Shell changes. The walks go from this node through the temporary nodes and the stored children
  // (placeholders left out) and enter a node assigned to a target only when that target is a folder;
  // pending links must have been examined before (filesys_t::resolve_tree_links), since the walks
  // run under the file system's lock.
  // Queues for a refresh the open nodes assigned to `idl` that anybody besides the tree holds; true
  // when a node matched.
  bool update_by_idl(const ITEMIDLIST* idl);
  // The same for nodes whose file-system path is `text` (with `exact`), or for every open assigned
  // node; a queued node's subtree is not searched further. True when a node matched.
  bool update_by_path(const wchar_t* text, bool exact);
  // Queues the nodes assigned to the "<Everything>" root.
  void update_ev_assigned();
  // Gives the nodes assigned to `old_idl` the item `new_idl`; true when a node took it.
  bool rename_by_idl(const ITEMIDLIST* old_idl, const ITEMIDLIST* new_idl);
  // A node whose target lost its name, and the text of its new target.
  struct renamed_t {
    pl_item_t* node;  // with a reference
    std::wstring new_text;
  };
  // Collects the assigned nodes of `depth` whose file-system path is `old_text`, with the text their
  // target has once it is the item `new_idl`.
  void rename_by_path(const wchar_t* old_text, int depth, const ITEMIDLIST* new_idl, std::vector<renamed_t>& out);
  // Takes a renamed target: names, the parent's current child, counts and the descendants follow.
  void take_renamed_target(path_t&& target, const wchar_t* file_name);
  // Moves the descendants under a renamed ancestor: the last `level` item ids (one less for an
  // archive member) go behind `parent_idl`, and the first `old_prefix_len` characters of the text
  // become `new_prefix`.
  void rebase(const ITEMIDLIST* parent_idl, int level, const wchar_t* new_prefix, size_t old_prefix_len);

  // The data object for dragging or copying `nodes` (each gets one more reference in it), made by the
  // toolkit's drag-and-drop objects (ui/dnd), which define it; `effects` gains COPY, LINK, the
  // playlist move and SCROLL. UI thread, with the calling window's index set; not holding the lock.
  static data_object_base_t* create_data_object(pl_item_t** nodes, int count, DWORD* effects);

  // Appends the rows of the calling window's playlist pane, each with a reference.
  void collect_rows(std::vector<pl_item_t*>& rows, int level);
  // Gives every child a new place in the shuffle order; `current` (if a child) comes first.
  void do_shuffle(pl_item_t* current);

  // The node record of "playlist.bin" with the saved children (as window 16 sees them).
  void serialize(byte_vector_t& out);
  // Reads this node's record and its children; false when the input is damaged or cut.
  bool deserialize(byte_reader_t& in, std::wstring& scratch, uint8_t version, int level = 0);

  path_t path;  // the target; first, so that a node can be used as a path
  pl_item_t* parent = nullptr;
  window_view_t view[MAX_WINDOW + 1];
  uint8_t is_path_assign = 0;
  uint8_t is_open[MAX_WINDOW + 1] = {};
  uint8_t is_pin = 0;
  uint8_t is_stale = 0;
  uint8_t is_placeholder = 0;
  uint8_t is_root = 0;
  uint8_t is_temp = 0;
  uint8_t is_updated = 0;
  uint8_t is_update_failed = 0;
  uint32_t current_pos = 0;
  int32_t overlay_idx = 0;
  int32_t shared_icon_idx = -1;  // system image-list index by kind and extension, for every window
  uint8_t is_overlay_done = 0;
  std::atomic<uint32_t> ref_count{1};
  std::atomic<uint32_t> open_count{0};
  uint8_t is_save = 0;
  path_wstring_t name;
  path_wstring_t unique_name;
  path_wstring_t current_name;  // unique name of the child played last below this node
  pl_play_mode_t play_mode = pl_play_next;
  pl_sort_mode_t sort_mode = pl_sort_parent;
  uint8_t is_shuffle = 0;
  int32_t shuffle_order = -1;
  std::vector<pl_item_t*> children;  // stored children, the placeholder last
  pl_item_t* temp[MAX_WINDOW + 1] = {};  // the root's temporary node per window; slot 16 stays empty
  int32_t list_pos = 0;
  uint32_t change_count = 0;
  uint32_t seen_count[MAX_WINDOW + 1] = {};
  int32_t depth = 0;
  uint8_t is_depth_done = 0;
  int32_t max_depth = 0;
  // On the root only: the current child's name and position as saved, which a window's temporary
  // node never becomes.
  path_wstring_t saved_current_name;
  uint32_t saved_current_pos = 0;

 private:
  ~pl_item_t();
  pl_item_t* temp_of_window() const;
};

// Holds one reference to a node for a scope.
class pl_hold_t {
 public:
  explicit pl_hold_t(pl_item_t* node) : node_(node) { node_->ref_count.fetch_add(1); }
  ~pl_hold_t() { node_->release(); }
  pl_hold_t(const pl_hold_t&) = delete;
  pl_hold_t& operator=(const pl_hold_t&) = delete;

 private:
  pl_item_t* node_;
};

}  // namespace g_t
