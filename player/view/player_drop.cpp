// The player view's drop target and drop source. UI thread; the drop's paths are parsed on pool threads
// of its async operation.
#include "player/view/player_drop.h"

#include <shellapi.h>

#include "core/async/a_sync.h"
#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/pane/player_window.h"
#include "core/async/message_loop.h"

namespace g_t {

// Registered format numbers lie between 0xC000 and 0xFFFF, so narrowing them to the 16-bit
// CLIPFORMAT loses nothing. Registering a name again gives the same number, which is what lets
// these match the formats other programs offer.
player_view_t::drop_target_t::drop_target_t(player_view_t* view)
    : view(view),
      cf_file_group_descriptor(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"FileGroupDescriptorW"))),
      cf_file_contents(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"FileContents"))) {}

// The program's own data object decides first, whatever drop_format says. Playlist items are
// accepted only singly: one path gives LINK, three give NONE; an own object of another kind gives
// LINK for any number. Foreign data is accepted only as CF_HDROP.
DWORD player_view_t::drop_target_t::get_effect() const {
  if (own_data_object) {
    const bool one = !own_data_object->is_pl_items || own_data_object->paths.size() == 1;
    return one ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  }
  return drop_format == CF_HDROP ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

// The old list is cleared before anything can fail, so a false result leaves it empty. The medium
// is released even when its memory could not be locked.
bool player_view_t::drop_target_t::get_drop_paths() {
  drop_paths.clear();
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (!data_object || FAILED(data_object->GetData(&format, &medium))) return false;
  bool any = false;
  if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
    const UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      // Each name whole: a cut name may name another file.
      const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
      // The reported length leaves out the terminator, which the second call also writes. For
      // "C:\a" the length is 4 and the buffer 5; that call returns 4, and resize cuts the extra
      // character off.
      std::wstring name(length + 1, L'\0');
      name.resize(::DragQueryFileW(drop, i, name.data(), length + 1));
      drop_paths.push_back(name);
    }
    any = n != 0;
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return any;
}

bool player_view_t::drop_target_t::offers(CLIPFORMAT format) const {
  FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Compared with S_OK rather than tested by SUCCEEDED, because S_FALSE is a success code too.
  return data_object && data_object->QueryGetData(&f) == S_OK;
}

// Runs once per drag, in DragEnter; later calls reuse the choice. For foreign data CF_HDROP wins
// only if it yields at least one name, otherwise the descriptor format is tried. A drop_format of
// 0 means nothing usable is offered.
void player_view_t::drop_target_t::choose_format() {
  if (own_virtual_data_object)
    drop_format = offers(cf_file_group_descriptor) ? cf_file_group_descriptor : offers(CF_HDROP) ? CF_HDROP : 0;
  else if (offers(CF_HDROP) && get_drop_paths())
    drop_format = CF_HDROP;
  else
    drop_format = offers(cf_file_group_descriptor) ? cf_file_group_descriptor : 0;
}

void player_view_t::drop_target_t::set_point(POINTL point) {
  drop_point = {point.x, point.y};
  ::ScreenToClient(view->hwnd(), &drop_point);
}

HRESULT player_view_t::drop_target_t::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    set_point(point);
    data_object = data;
    // Whatever an earlier drag left is dropped first; with null data both pointers then stay empty
    // and the effect becomes NONE.
    own_data_object.reset();
    own_virtual_data_object.reset();
    if (data) {
      data->QueryInterface(IID_virtual_data_object, own_virtual_data_object.put_void());
      data->QueryInterface(IID_data_object_base, own_data_object.put_void());
    }
    // Must come after data_object and both own pointers are set, and before get_effect, which
    // reads the chosen format.
    choose_format();
    const DWORD result = get_effect();
    if (effect) *effect = result;
    pane_host_t* mw = view->pw->mw;
    mw->set_dragging(true);
    view->set_drop_highlight(true);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      // The helper expects screen coordinates, so it gets the original point and not the
      // client-based drop_point.
      POINT p = {point.x, point.y};
      helper->DragEnter(view->hwnd(), data, &p, result);
    }
    return S_OK;
  });
}

HRESULT player_view_t::drop_target_t::DragOver(DWORD, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    set_point(point);
    pane_host_t* mw = view->pw->mw;
    mw->set_dragging(true);
    view->set_drop_highlight(true);
    // No data object is passed in here, so the answer rests on what DragEnter stored.
    const DWORD result = get_effect();
    if (effect) *effect = result;
    message_hook_mgr_t::inst()->send_mouse_move(view->hwnd());
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {point.x, point.y};
      helper->DragOver(&p, result);
    }
    return S_OK;
  });
}

HRESULT player_view_t::drop_target_t::DragLeave() {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    own_data_object.reset();
    own_virtual_data_object.reset();
    pane_host_t* mw = view->pw->mw;
    mw->set_dragging(false);
    view->set_drop_highlight(false);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) helper->DragLeave();
    ::InvalidateRect(view->hwnd(), nullptr, TRUE);
    return S_OK;
  });
}

// The effect is fixed here and handed to the asynchronous part, which does the parsing and opening
// after this call has answered the source.
HRESULT player_view_t::drop_target_t::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(view->wid);
    set_point(point);
    const DWORD result = get_effect();
    if (effect) *effect = result;
    if (data) data->AddRef();
    // This reference belongs to drop_async, whose done_t releases it, so the target outlives the
    // operation even if the window lets go of it meanwhile.
    AddRef();
    drop_target_t* self = this;
    a_sync(1, false) << [self, result] { drop_async(self, result); };
    if (IDropTargetHelper* helper = view->pw->mw->get_drop_target_helper()) {
      POINT p = {point.x, point.y};
      helper->Drop(data, &p, result);
    }
    if (data) data->Release();
    return S_OK;
  });
}

void player_view_t::drop_target_t::drop_async(drop_target_t* self, DWORD effect) {
  // Cleans up on every way out, early returns and exceptions included. Release comes last because
  // it may destroy self.
  struct done_t {
    drop_target_t* self;
    ~done_t() {
      self->own_data_object.reset();
      self->own_virtual_data_object.reset();
      ::InvalidateRect(self->view->hwnd(), nullptr, TRUE);
      self->Release();
    }
  } done{self};
  player_view_t* view = self->view;
  view->set_drop_highlight(false);
  view->pw->mw->set_dragging(false);
  // A refused drop still needed the highlight and dragging state ended above, so the test comes
  // only now.
  if (effect != DROPEFFECT_LINK) return;
  com_ptr_t<data_object_base_t> own = self->own_data_object;
  std::vector<path_t> paths;
  // Appends only what parsed. The wait must be over before ok is read, since the lambda writes p
  // and ok by reference.
  auto parse = [&paths](const std::wstring& text) {
    path_t p;
    bool ok = false;
    a_wait([&] { ok = filesys_t::inst()->make_path(p, text.c_str()); });
    if (ok) paths.push_back(std::move(p));
    return ok;
  };
  if (own && own->is_pl_items) {
    // The texts are gathered before the first wait, so the items themselves are not read between
    // waits.
    std::vector<std::wstring> texts;
    for (pl_item_t* item : own->pl_items) texts.push_back(item->get_fullpath());
    bool all = true;
    for (const std::wstring& text : texts)
      if (!parse(text)) {
        all = false;
        break;
      }
    if (!all) {
      // Item paths are all or nothing: after one failure the parsed ones are discarded, or the
      // object's own paths would be added on top of them.
      paths.clear();
      for (path_t* p : own->paths) paths.push_back(*p);
    }
  } else if (own) {
    for (path_t* p : own->paths) paths.push_back(*p);
  } else if (self->drop_format == CF_HDROP) {
    // A copy, because a new DragEnter may clear drop_paths while parsing waits. Names that do not
    // parse are skipped: with three names and a bad second one, two are opened.
    const std::vector<std::wstring> texts = self->drop_paths;
    for (const std::wstring& text : texts) parse(text);
  }
  if (paths.empty()) return;
  // Pointers are taken only once paths is complete, as a later push_back could move its elements.
  std::vector<path_t*> pointers;
  for (path_t& p : paths) pointers.push_back(&p);
  view->set_paths_async(pointers.data(), static_cast<int>(pointers.size()));
}

}  // namespace g_t
