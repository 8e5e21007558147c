// The playlist view's drop source and drop target: the effect under the cursor, the marks it leaves in
// the view, the right-button menu and the playlist edits of a drop. UI thread.
#include "panes/playlist/playlist_drop.h"

#include <shellapi.h>

#include <vector>

#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_window.h"
#include "ui/device/language.h"
#include "ui/dnd/drop_source_rules.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/controls/scrollbar.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Decides what a drag over the playlist tree would do, and carries out the drop. DragEnter,
// DragOver and Drop each convert the pointer to client coordinates and call hit_effect, which
// marks a row to drop into or a row to insert before and returns the possible effects; get_effect
// narrows these to one. Drop then has drop() turn the mark into a node and insert or move items
// before it. The member own, set in DragEnter and kept until DragLeave or Drop, is null when the
// data does not come from this program's own data object.
constexpr DWORD copy_effect = 1, link_effect = 4, move_effect = PL_EFFECT_PLAYLIST;

// Whether `node` is the "<Temporary>" list of window `wid`.
bool is_temp_of(const pl_item_t* node, int wid) {
  // The range test comes first because wid indexes the root's temp array.
  return wid >= 0 && wid <= MAX_WINDOW && node->parent && node->parent->is_root && node->parent->temp[wid] == node;
}

// Whether `a` lies above `node` in the tree.
bool is_proper_ancestor(const pl_item_t* a, const pl_item_t* node) {
  // The walk starts at the parent, so a node is not its own ancestor; callers compare the two
  // nodes separately.
  for (const pl_item_t* p = node->parent; p; p = p->parent)
    if (p == a) return true;
  return false;
}

// Makes an entry that stands for a path. The caller owns the returned reference and gives it up
// with release_all after the insertion.
pl_item_t* new_link(const path_t& path, const wchar_t* name) {
  auto* node = new pl_item_t();
  node->path = path;
  node->is_path_assign = 1;
  node->name.assign(name);
  node->unique_name.assign(name);
  node->sort_mode = pl_sort_name;
  return node;
}

// The names of a CF_HDROP list, each read at its full length; empty names left out.
std::vector<std::wstring> dropped_names(IDataObject* data) {
  std::vector<std::wstring> names;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (!data || FAILED(data->GetData(&format, &medium))) return names;
  if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
    const UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      // Without a buffer the call returns the length excluding the terminator, hence the extra
      // character below; the resize then trims the string to what was copied.
      const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
      if (length == 0) continue;
      std::wstring name(length + 1, L'\0');
      name.resize(::DragQueryFileW(drop, i, name.data(), length + 1));
      if (!name.empty()) names.push_back(std::move(name));
    }
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return names;
}

}  // namespace

// --- Drop source.

HRESULT playlist_view_t::drop_source_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return com_call_for_loop([&]() -> HRESULT {
    const HRESULT result = drop_source_continue(escape_pressed, key_state);
    // Anything but S_OK ends the drag, and the view is told whether it ended in a drop.
    if (result != S_OK) view->end_drag_and_drop_source(result == DRAGDROP_S_DROP);
    return result;
  }, DRAGDROP_S_CANCEL);
}

// --- Drop target.

DWORD playlist_view_t::drop_target_t::get_effect(DWORD candidates, DWORD allowed) {
  const DWORD e = candidates & allowed;
  const bool ctrl = (::GetKeyState(VK_CONTROL) | ::GetKeyState(VK_LCONTROL) | ::GetKeyState(VK_RCONTROL)) & 0x8000;
  // Ctrl picks copy when it is possible; otherwise link goes before move. Copy and move together
  // give move without Ctrl, and copy alone gives 0.
  if ((e & copy_effect) && ctrl) return copy_effect;
  if (e & link_effect) return link_effect;
  if (e & move_effect) return move_effect;
  return 0;
}

DWORD playlist_view_t::drop_target_t::into_effect(int r) {
  // Row 0 takes no drops, nor does a position past the last row.
  if (r < 1 || r >= view->rows_size()) return 0;
  pl_item_t* node = view->rows[static_cast<size_t>(r)];
  if (node->is_placeholder || node->is_path_assign) return 0;
  // Data other than the program's own playlist items can only become links.
  if (!own || !own->is_pl_items || own->pl_items.empty()) return link_effect;
  const pl_item_t* first = own->pl_items[0];
  DWORD c = copy_effect;
  if (first->parent && first->parent != node && first->parent->is_path_assign) c = copy_effect | link_effect;
  // One unsuitable item refuses the whole drag: a temporary list, the target itself, an ancestor
  // of the target, which would end up inside itself, or an item already in the target.
  for (const pl_item_t* d : own->pl_items)
    if (is_temp_of(d, own->wid) || d == node || is_proper_ancestor(d, node) || d->parent == node) return 0;
  return c | move_effect;
}

// Effects for inserting before row r, among the children of that row's parent.
DWORD playlist_view_t::drop_target_t::between_effect(int r) {
  if (r < 1 || r >= view->rows_size()) return 0;
  const int s = r - view->v_pos();
  // The upper edge of the first normal slot is refused too, so an insertion mark lies below at
  // least one normal slot.
  if (s <= view->first_normal_slot || s > view->last_normal_slot) return 0;
  // Taken while hit_effect holds the view lock; drop() takes the two in the same order, which
  // keeps them from deadlocking against each other.
  lock_t fs_lock(filesys_t::inst()->cs);
  pl_item_t* n = view->rows[static_cast<size_t>(r)];
  pl_item_t* parent = n->parent;
  if (!parent || is_temp_of(n, view->wid)) return 0;
  if (!own || !own->is_pl_items || own->pl_items.empty()) return parent->is_path_assign ? 0 : link_effect;
  const pl_item_t* first = own->pl_items[0];
  if (own->wid < 0 || first->is_temp) return 0;
  DWORD c = 0;
  if (!parent->is_path_assign) {
    c = copy_effect;
    if (first->parent && first->parent != parent && first->parent->is_path_assign) c |= link_effect;
  } else if (first->parent != parent) {
    // Under a parent that stands for a path, items can only be reordered: the drag has to start in
    // that same parent, and c stays 0 so that move alone is returned.
    return 0;
  }
  const int index = parent->index_of(n);
  const pl_item_t* previous = index > 0 ? parent->children_at(index - 1) : nullptr;
  // Inserting an item before itself or right after itself would change nothing, so both are
  // refused, as is moving an item into its own subtree.
  for (const pl_item_t* d : own->pl_items)
    if (is_temp_of(d, own->wid) || d == n || d == previous || is_proper_ancestor(d, n)) return 0;
  return c | move_effect;
}

DWORD playlist_view_t::drop_target_t::hit_effect(int y) {
  lock_t l(view->lock);
  const int H = view->get_item_height(), F = view->v_pos();
  // Cleared before any return, so a miss leaves no mark from the previous pointer position.
  view->drop_insert_row = view->drop_into_row = -1;
  if (y < 0 || H <= 0) return 0;
  // A drop into a row needs the row in a normal slot: a sticky slot covers the row scrolled beneath it.
  const int slot = y / H;
  const int into_row = slot + F;
  const DWORD into =
      slot >= view->first_normal_slot && slot <= view->last_normal_slot ? into_effect(into_row) : 0;
  // Adding half a row rounds to the nearest row boundary. With H = 20 and F = 10, y = 47 gives (47
  // + 200 + 10) / 20 = 12, and y = 57 gives 13.
  const int between_row = (y + F * H + H / 2) / H;
  const DWORD between = between_effect(between_row);
  if (into && between) {
    // When both are possible, the outer quarters of a row insert and the middle half drops into
    // it. With H = 20, m = 7 goes into the row, while m = 2 inserts before it and m = 17 before
    // the next. If only one is possible, it gets the whole row.
    const int m = y % H;
    if (m < H / 4 || m >= 3 * H / 4) {
      view->drop_insert_row = between_row;
      return between;
    }
    view->drop_into_row = into_row;
    return into;
  }
  if (into) view->drop_into_row = into_row;
  if (between) view->drop_insert_row = between_row;
  return into ? into : between;
}

void playlist_view_t::drop_target_t::set_point(POINTL screen) {
  point = {screen.x, screen.y};
  ::ScreenToClient(view->hwnd(), &point);
}

HRESULT playlist_view_t::drop_target_t::DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    // A failed query leaves own null, which marks the data as foreign for the rest of the drag.
    own.reset();
    if (data) data->QueryInterface(IID_data_object_base, own.put_void());
    set_point(pt);
    key_state = keys;
    *effect = get_effect(hit_effect(point.y), *effect);
    view->mw->set_dragging(true);
    view->is_drop_hover = 1;
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    if (IDropTargetHelper* helper = view->mw->get_drop_target_helper()) {
      POINT p = {pt.x, pt.y};
      helper->DragEnter(view->hwnd(), data, &p, *effect);
    }
    return S_OK;
  });
}

HRESULT playlist_view_t::drop_target_t::DragOver(DWORD keys, POINTL pt, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    set_point(pt);
    *effect = get_effect(hit_effect(point.y), *effect);
    view->mw->set_dragging(true);
    view->update_auto_scroll(point.x, point.y);
    message_hook_mgr_t::inst()->send_mouse_move(view->hwnd());
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    if (IDropTargetHelper* helper = view->mw->get_drop_target_helper()) {
      POINT p = {pt.x, pt.y};
      helper->DragOver(&p, *effect);
    }
    // Kept for Drop, which looks here for the right button.
    key_state = keys;
    return S_OK;
  });
}

HRESULT playlist_view_t::drop_target_t::DragLeave() {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    view->is_drop_hover = 0;
    view->drop_insert_row = view->drop_into_row = -1;
    // OLE ends a drag over a target with either DragLeave or Drop, so both release the data object
    // and clear the hover state.
    own.reset();
    ::KillTimer(view->hwnd(), 1);
    view->mw->set_dragging(false);
    view->in_scroll_band = 0;
    if (IDropTargetHelper* helper = view->mw->get_drop_target_helper()) helper->DragLeave();
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    return S_OK;
  });
}

HRESULT playlist_view_t::drop_target_t::Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    (void)keys;  // the button that ended the drag is up by now; the last DragOver's state tells it
    wid_scope_t scope(view->wid);
    ::KillTimer(view->hwnd(), 1);
    view->mw->set_dragging(false);
    view->in_scroll_band = 0;
    set_point(pt);
    // Computed again at the release point, which also sets the marks that drop() reads.
    const DWORD hit = hit_effect(point.y);
    DWORD chosen = 0;
    if ((key_state & MK_RBUTTON) && hit) {
      language_t* lang = language_t::inst();
      HMENU menu = ::CreatePopupMenu();
      if (hit & (copy_effect | 2)) ::AppendMenuW(menu, MF_STRING, copy_effect, lang->get_text(L"ここにコピー"));
      if (hit & move_effect) ::AppendMenuW(menu, MF_STRING, move_effect, lang->get_text(L"ここに移動"));
      if (hit & link_effect)
        ::AppendMenuW(menu, MF_STRING, link_effect, lang->get_text(L"ショートカットをここに作成"));
      // The menu's command ids are the effect values themselves, so the result is used directly as
      // the effect.
      chosen = playlist_seams_t::inst().track_drop_menu(menu, view->hwnd());
      ::DestroyMenu(menu);
    } else {
      chosen = get_effect(hit, *effect);
    }
    // If nothing was inserted or moved, the source and the drag image helper are told 0.
    if (chosen && !drop(data, chosen)) chosen = 0;
    *effect = chosen;
    view->is_drop_hover = 0;
    // Cleared only now, since drop() needs both the marks and own.
    view->drop_insert_row = view->drop_into_row = -1;
    own.reset();
    {
      lock_t l(view->lock);
      view->update_traverse();
    }
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    if (IDropTargetHelper* helper = view->mw->get_drop_target_helper()) {
      POINT p = {pt.x, pt.y};
      helper->Drop(data, &p, chosen);
    }
    return S_OK;
  });
}

// Carries out one effect at the marked row; returns false when there is no place to insert or
// nothing to insert.
bool playlist_view_t::drop_target_t::drop(IDataObject* data, DWORD effect) {
  filesys_t* fs = filesys_t::inst();
  const bool own_nodes = own && own->is_pl_items && !own->pl_items.empty();
  const bool into = view->drop_into_row >= 0;
  pl_item_t* before = nullptr;
  {
    lock_t l(view->lock);
    lock_t fs_lock(fs->cs);
    if (into && view->drop_into_row < view->rows_size()) {
      // Items dropped into a row go before its first placeholder child; a row without one leaves
      // before null, and the drop is refused.
      for (pl_item_t* child : view->rows[static_cast<size_t>(view->drop_into_row)]->get_children())
        if (child->is_placeholder) {
          before = child;
          break;
        }
    } else if (view->drop_insert_row >= 0 && view->drop_insert_row < view->rows_size()) {
      pl_item_t* n = view->rows[static_cast<size_t>(view->drop_insert_row)];
      if (n->parent && (!own_nodes || n->parent->index_of(n) >= 0)) before = n;
    }
    // Counted while the locks are held, so the node stays alive after they are released; this
    // reference is given back once hold exists.
    if (before) before->ref_count.fetch_add(1);
  }
  if (!before) return false;
  pl_hold_t hold(before);
  before->release();
  std::vector<pl_item_t*> made;
  // A move relocates the existing nodes, so it makes no new ones and skips the insertion below.
  if (own_nodes && effect == move_effect)
    return fs->move_pl_items(before, own->pl_items.data(), static_cast<int>(own->pl_items.size()));
  if (own_nodes && effect == link_effect) {
    // Entries that do not stand for a path have nothing to link to and are skipped.
    for (pl_item_t* d : own->pl_items)
      if (d->is_path_assign) made.push_back(new_link(d->path, d->name.c_str()));
  } else if (own_nodes && effect == copy_effect) {
    // Into a folder row only entries that stand for a path are copied; between rows whole subtrees.
    for (pl_item_t* d : own->pl_items)
      if (!into || d->is_path_assign) made.push_back(d->clone());
  } else if (own && !own->is_pl_items && effect == link_effect) {
    for (path_t* p : own->paths) made.push_back(new_link(*p, p->disp_name.c_str()));
  } else if (!own && effect == link_effect) {
    for (const std::wstring& name : dropped_names(data)) {
      path_t path;
      // A name that cannot be made into a path is left out, and the others are still added.
      if (!fs->make_path(path, name.c_str())) continue;
      made.push_back(new_link(path, path.disp_name.c_str()));
    }
  }
  if (made.empty()) return false;
  fs->insert_pl_items(before, made.data(), static_cast<int>(made.size()));
  // Gives up this function's own references to the new nodes, once they are in the tree.
  release_all(made);
  return true;
}

}  // namespace g_t
