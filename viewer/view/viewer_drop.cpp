// The viewer view's drop target and drag source: dropped CF_HDROP files, the program's own dragged
// items and playlist entries open as a set of paths; virtual files of other programs are refused.
// UI thread (OLE's drag loop).
#include "viewer/view/viewer_drop.h"

#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "core/async/a_sync.h"
#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/virtual_data_object.h"
#include "ui/widgets/pane_host.h"
#include "viewer/pane/viewer_window.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Takes drags over the viewer and opens what is dropped as a set of paths. DragEnter gathers the
// state of a drag: the program's own objects by QueryInterface, then the format and the file
// names. DragOver and Drop decide the effect from that stored state without asking the data object
// again, so DragEnter must come first. Drop turns the program's paths, playlist entries or file
// names into path_t values and hands them to show_paths. DragLeave and Drop both give the
// program's objects back.
FORMATETC hglobal_format(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f = hglobal_format(format);
  return data && data->QueryGetData(&f) == S_OK;
}

// Shows the paths in an operation of its own; the paths are copied before its first wait.
void show_paths(viewer_view_t* view, std::vector<path_t>& paths) {
  if (paths.empty()) return;
  std::vector<path_t*> list;
  // The list holds addresses inside the caller's vector, so that vector must not grow or go away
  // until set_paths_async has copied the paths.
  for (path_t& p : paths) list.push_back(&p);
  a_sync(1, false) << [view, list]() mutable { view->set_paths_async(list.data(), static_cast<int>(list.size())); };
}

}  // namespace

viewer_view_t::drop_target_t::drop_target_t(viewer_view_t* view)
    : view(view), virtual_file_format(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW))) {}

viewer_view_t::drop_target_t::~drop_target_t() { release_program_objects(); }

void viewer_view_t::drop_target_t::release_program_objects() {
  if (program_data) program_data->Release();
  if (program_virtual) program_virtual->Release();
  // Clearing the pointers lets DragEnter, DragLeave, Drop and the destructor all call this without
  // releasing a reference twice.
  program_data = nullptr;
  program_virtual = nullptr;
}

void viewer_view_t::drop_target_t::to_client(POINTL screen) {
  point = {screen.x, screen.y};
  ::ScreenToClient(view->hwnd(), &point);
}

void viewer_view_t::drop_target_t::get_format() {
  // For the program's virtual object the virtual format goes before CF_HDROP, and this branch only
  // asks what is offered without reading names.
  if (program_virtual) {
    format = offers(data, virtual_file_format) ? virtual_file_format : offers(data, CF_HDROP) ? CF_HDROP : 0;
    return;
  }
  // CF_HDROP counts here only if it really yields names; an empty list falls through to the
  // virtual format.
  if (offers(data, CF_HDROP) && get_drop_paths())
    format = CF_HDROP;
  else
    format = offers(data, virtual_file_format) ? virtual_file_format : 0;
}

DWORD viewer_view_t::drop_target_t::get_effect() const {
  // The program's own object decides before the format does. Playlist entries are accepted just
  // when the object has exactly one path; two or none give DROPEFFECT_NONE.
  if (program_data) return program_data->is_pl_items && program_data->paths.size() != 1 ? DROPEFFECT_NONE : DROPEFFECT_LINK;
  return format == CF_HDROP ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

bool viewer_view_t::drop_target_t::get_drop_paths() {
  // Cleared first, so a failed read leaves no names of an earlier drag behind.
  drop_paths.clear();
  FORMATETC f = hglobal_format(CF_HDROP);
  STGMEDIUM medium = {};
  if (!data || data->GetData(&f, &medium) != S_OK) return false;
  bool any = false;
  // The medium is released below even if the lock fails, since a successful GetData leaves it to
  // the caller.
  if (auto* drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
      // The length returned leaves out the terminating null, which needs the extra element.
      std::vector<wchar_t> name(length + 1);
      ::DragQueryFileW(drop, i, name.data(), length + 1);
      drop_paths.emplace_back(name.data());
    }
    any = count > 0;
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return any;
}

HRESULT viewer_view_t::drop_target_t::DragEnter(IDataObject* new_data, DWORD, POINTL screen, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    pane_host_t* mw = view->vw->mw;
    wid_scope_t scope(mw->get_id());
    to_client(screen);
    data = new_data;
    // Must come before the queries below, which overwrite both pointers; references still held
    // from an earlier drag would be lost.
    release_program_objects();
    if (data) {
      // A successful query adds a reference that release_program_objects gives back; a failed one
      // leaves the pointer null, which marks the drag as foreign.
      data->QueryInterface(IID_virtual_data_object, reinterpret_cast<void**>(&program_virtual));
      data->QueryInterface(IID_data_object_base, reinterpret_cast<void**>(&program_data));
    }
    // Runs after the queries because it branches on program_virtual, and before get_effect, which
    // reads the format.
    get_format();
    if (format == CF_HDROP && drop_paths.empty()) get_drop_paths();
    const DWORD decided = get_effect();
    if (effect) *effect = decided;
    mw->set_dragging(true);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {screen.x, screen.y};
      helper->DragEnter(view->hwnd(), data, &p, decided);
    }
    return S_OK;
  });
}

HRESULT viewer_view_t::drop_target_t::DragOver(DWORD, POINTL screen, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    pane_host_t* mw = view->vw->mw;
    wid_scope_t scope(mw->get_id());
    to_client(screen);
    mw->set_dragging(true);
    const DWORD decided = get_effect();
    if (effect) *effect = decided;
    message_hook_mgr_t::inst()->send_mouse_move(view->hwnd());
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {screen.x, screen.y};
      helper->DragOver(&p, decided);
    }
    return S_OK;
  });
}

HRESULT viewer_view_t::drop_target_t::DragLeave() {
  return com_call_for_loop([&]() -> HRESULT {
    pane_host_t* mw = view->vw->mw;
    wid_scope_t scope(mw->get_id());
    release_program_objects();
    mw->set_dragging(false);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) helper->DragLeave();
    ::InvalidateRect(view->hwnd(), nullptr, TRUE);
    return S_OK;
  });
}

HRESULT viewer_view_t::drop_target_t::Drop(IDataObject* dropped, DWORD, POINTL screen, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    pane_host_t* mw = view->vw->mw;
    wid_scope_t scope(mw->get_id());
    mw->set_dragging(false);
    to_client(screen);
    const DWORD decided = get_effect();
    if (effect) *effect = decided;
    if (decided == DROPEFFECT_LINK) {
      filesys_t* fs = filesys_t::inst();
      std::vector<path_t> paths;
      if (program_data && !program_data->is_pl_items) {
        // The paths are copied, so they outlast the release of program_data below.
        for (path_t* p : program_data->paths) paths.push_back(*p);
      } else if (program_data) {
        std::vector<std::wstring> texts;
        {
          // The lock covers just the reading of the nodes' paths; the texts are copies, so
          // make_path runs after it is let go.
          lock_t l(fs->cs);
          for (pl_item_t* node : program_data->pl_items) texts.push_back(node->get_fullpath());
        }
        for (const std::wstring& text : texts) {
          path_t p;
          // A text that make_path refuses is left out and the others still open; if none remains,
          // show_paths does nothing.
          if (fs->make_path(p, text.c_str())) paths.push_back(std::move(p));
        }
      } else if (format == CF_HDROP) {
        for (const std::wstring& name : drop_paths) {
          path_t p;
          if (fs->make_path(p, name.c_str())) paths.push_back(std::move(p));
        }
      }
      show_paths(view, paths);
    }
    release_program_objects();
    ::InvalidateRect(view->hwnd(), nullptr, TRUE);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {screen.x, screen.y};
      helper->Drop(dropped, &p, decided);
    }
    return S_OK;
  });
}

}  // namespace g_t
