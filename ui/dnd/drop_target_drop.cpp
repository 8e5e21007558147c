// The drop: the right-drop menu, then the playlist commands or the file-system steps (shell copy or
// move, virtual files, a program run, shortcuts), and the end of the drag. UI thread.
#include <windows.h>
#include <shlwapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/shell/sh_file_operation.h"
#include "ui/device/language.h"
#include "ui/dnd/drop_target.h"
#include "ui/widgets/pane_host.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// A list of NUL-terminated names ended by one more NUL, as shell file operations take them.
std::vector<wchar_t> name_list(const std::vector<std::wstring>& names) {
  std::vector<wchar_t> list;
  for (const std::wstring& name : names) {
    list.insert(list.end(), name.begin(), name.end());
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  return list;
}

void shell_operation(UINT func, const std::vector<std::wstring>& from, const std::wstring& to, FILEOP_FLAGS flags) {
  std::vector<wchar_t> from_list = name_list(from), to_list = name_list({to});
  SHFILEOPSTRUCTW op = {};
  op.wFunc = func;
  op.pFrom = from_list.data();
  op.pTo = to_list.data();
  op.fFlags = flags;
  sh_file_operation(&op);
}

// A new ordinary playlist node standing for `path`.
pl_item_t* new_path_entry(const path_t& path) {
  pl_item_t* item = new pl_item_t(false, false);
  item->is_path_assign = 1;
  item->name = path.disp_name;
  item->path = path;
  return item;
}

}  // namespace

HRESULT drop_target_t::Drop(IDataObject*, DWORD, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(window_index());
    path_t* hit = nullptr;
    // The buttons are up by now: the keys of the last move tell which button dragged.
    DWORD desired = get_effect(point.x, point.y, hit, key_state);
    DWORD allowed = effect ? *effect : 0;
    DWORD chosen = (key_state & MK_RBUTTON) && desired ? right_drop_menu(desired, allowed) : get_effect(desired, allowed);
    if (effect) *effect = chosen;
    if (hit) {
      filesys_t* fs = filesys_t::inst();
      path_t target(*hit);
      if (target.is_pl_item) {
        pl_item_t* node = nullptr;
        {
          lock_t l(fs->cs);
          node = target.pl_item;
          if (node) node->ref_count.fetch_add(1);
          if (node && node->is_path_assign) target = path_t(node->path);
        }
        if (node && node->is_path_assign) {
          node->release();
          drop_on_folder(&target, chosen);
        } else if (node) {
          drop_on_playlist(node, chosen);
          lock_t l(fs->cs);
          node->release();
        }
      } else {
        drop_on_folder(&target, chosen);
      }
    }
    end_drag();
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {point.x, point.y};
      helper->Drop(data_object, &p, chosen);
    }
    return S_OK;
  });
}

void drop_target_t::end_drag() {
  drop_data_object.reset();
  drop_virtual_data_object.reset();
  mw->set_dragging(false);
  client->dt_drop();
}

DWORD drop_target_t::right_drop_menu(DWORD desired, DWORD allowed) {
  // Offer only what the drop wants and the source allows; a link-only object is never copied or moved.
  DWORD offered = desired & allowed;
  if (drop_data_object && drop_data_object->link_only)
    offered &= ~static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE);
  if (!offered) return 0;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return 0;
  language_t* texts = language_t::inst();
  UINT position = 0;
  auto add = [&](DWORD bit, UINT id, const wchar_t* text) {
    if (offered & bit) ::InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, id, texts->get_text(text));
  };
  add(DROPEFFECT_COPY, 1, L"ここにコピー");
  add(DROPEFFECT_MOVE, 2, L"ここに移動");
  add(PL_EFFECT_PLAYLIST, 4, L"ここに移動");
  add(DROPEFFECT_LINK, 3, L"ショートカットをここに作成");
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  int id = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x, cursor.y, 0,
                            mw->get_handle(), nullptr);
  ::DestroyMenu(menu);
  switch (id) {
    case 1: return DROPEFFECT_COPY;
    case 2: return DROPEFFECT_MOVE;
    case 3: return DROPEFFECT_LINK;
    case 4: return PL_EFFECT_PLAYLIST;
    default: return 0;
  }
}

void drop_target_t::drop_on_playlist(pl_item_t* playlist, DWORD effect) {
  filesys_t* fs = filesys_t::inst();
  pl_item_t* before = nullptr;
  {
    lock_t l(fs->cs);
    int size = playlist->children_size();
    before = size > 0 ? playlist->children_at(size - 1) : nullptr;
  }
  if (!before) return;
  std::vector<pl_item_t*> entries;
  if (drop_data_object && drop_data_object->is_pl_items && effect == PL_EFFECT_PLAYLIST) {
    std::vector<pl_item_t*>& moved = drop_data_object->pl_items;
    fs->move_pl_items(before, moved.data(), static_cast<int>(moved.size()));
    return;
  }
  if (drop_data_object && effect == DROPEFFECT_LINK) {
    for (path_t* path : drop_data_object->paths) entries.push_back(new_path_entry(*path));
  } else if (!drop_data_object && format == CF_HDROP) {
    for (const std::wstring& name : drop_paths) {
      path_t path;
      // A name that makes no item adds no entry: an entry of nothing could never be played or shown.
      if (fs->make_path(path, name.c_str())) entries.push_back(new_path_entry(path));
    }
  }
  if (entries.empty()) return;
  fs->insert_pl_items(before, entries.data(), static_cast<int>(entries.size()));
  lock_t l(fs->cs);
  for (pl_item_t* entry : entries) entry->release();
}

void drop_target_t::drop_on_folder(path_t* target, DWORD effect) {
  std::wstring folder = filesys_t::inst()->get_real_path(target);
  if (folder.empty()) return;
  if ((effect & DROPEFFECT_MOVE) && format == CF_HDROP) {
    shell_operation(FO_MOVE, drop_paths, folder, FOF_ALLOWUNDO);
  } else if (effect & DROPEFFECT_COPY) {
    if (format == CF_HDROP) {
      shell_operation(FO_COPY, drop_paths, folder, FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION);
    } else if (format == cf_file_group_descriptor) {
      write_virtual_files(folder);
    }
  }
  if (!(effect & DROPEFFECT_LINK)) return;
  if (is_exe(target)) {
    if (format == CF_HDROP) run_program(folder);
    return;
  }
  com_ptr_t<IShellLinkW> link;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())) &&
      link)
    make_shortcuts(folder, link.get());
}

void drop_target_t::run_program(const std::wstring& program) {
  // Each dropped file is one quoted argument: a name holding a quote could end its own argument and
  // add others, and a name that is no file is no dropped file.
  std::wstring arguments;
  for (const std::wstring& p : drop_paths) {
    if (p.empty() || p.find(L'"') != std::wstring::npos || !::PathFileExistsW(p.c_str())) continue;
    if (!arguments.empty()) arguments += L' ';
    arguments += L'"';
    arguments += p;
    // A closing backslash would escape the quote after it.
    if (p.back() == L'\\') arguments += L'\\';
    arguments += L'"';
  }
  if (arguments.empty()) return;
  std::wstring dir = filesys_t::get_parent_path(program.c_str());
  ::ShellExecuteW(nullptr, L"open", program.c_str(), arguments.c_str(), dir.c_str(), SW_SHOW);
}

}  // namespace g_t
