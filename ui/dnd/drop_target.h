// The shared OLE drop target of the folder tree, the address bar and the file list: it decides the
// drop effect from the dragged data, the item under the cursor, the keys and what the source allows,
// shows the drag image, offers the right-drop menu, and carries the drop out (shell copy or move,
// virtual files written out, shortcuts, a program run with the dropped files, playlist moves and
// inserts). UI thread (OLE calls it there); the count changes atomically.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/base/com_object.h"
#include "core/base/com_ptr.h"
#include "core/base/idlist.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/virtual_data_object.h"

namespace g_t {

class pane_host_t;
struct pl_item_t;

class drop_target_t : public com_object_t<IDropTarget> {
 public:
  // What the drop target asks of and tells the view it lies on. Points are in screen coordinates.
  class client_t {
   public:
    // The item under the point, or null; the view keeps it valid until the next hit test or the end
    // of the drag, and moves its drop highlight here.
    virtual path_t* dt_hit_test(int x, int y) = 0;
    virtual void dt_drag_enter(int x, int y) = 0;
    virtual void dt_drag_over(int x, int y) = 0;
    virtual void dt_drag_leave() = 0;
    // The drag ended with a drop: the view clears its drop highlight.
    virtual void dt_drop() = 0;

   protected:
    ~client_t() = default;
  };

  // The view registers the new target with mw->register_drag_drop(handle, target).
  drop_target_t(client_t* client, pane_host_t* mw, HWND handle);
  drop_target_t(const drop_target_t&) = delete;
  drop_target_t& operator=(const drop_target_t&) = delete;

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // --- The decision (drop_target_effect.cpp).
  // Chooses `format` for the dragged data and reads its paths or items.
  void get_format();
  // The paths of CF_HDROP into `drop_paths`; false when none could be read.
  bool get_drop_paths();
  // The items of "Shell IDList Array" into `drop_idls`; false when none could be read.
  bool get_drop_idls();
  // Whether a dropped path names the Computer folder, which can only be linked.
  void set_is_short_cut_effect();
  // The effect the drop wants at the screen point with the key state; `hit` gets the item there.
  DWORD get_effect(int x, int y, path_t*& hit, DWORD key_state);
  // The one effect reported to OLE: MOVE, COPY, LINK, the playlist move, in that order of preference.
  DWORD get_effect(DWORD desired, DWORD allowed) const;
  bool is_exe(path_t* path);
  bool is_same_path(const wchar_t* real) const;
  bool is_same_path(path_t* target) const;
  bool is_same_dir(const wchar_t* real) const;
  bool is_same_dir(path_t* target) const;
  bool is_same_drive(const wchar_t* real) const;

  // --- The drop (drop_target_drop.cpp, drop_target_files.cpp).
  // A new file for a relative name below `folder` ("a\b.txt"), the first component numbered when it
  // exists from before; an invalid handle when the name is unsafe or nothing can be created. `file`
  // receives the full path.
  HANDLE make_unique_file(const std::wstring& folder, const wchar_t* name, std::wstring* file);
  // A free shortcut file name in `folder` for `name` ("name.lnk", "name[1].lnk", ...).
  static std::wstring make_link_name(const std::wstring& folder, const wchar_t* name, bool without_extension);
  // Writes the dragged virtual files into `folder`; stops at the first file that cannot be written.
  void write_virtual_files(const std::wstring& folder);

  client_t* client;
  pane_host_t* mw;
  HWND handle;
  CLIPFORMAT cf_file_group_descriptor;
  CLIPFORMAT cf_file_contents;
  CLIPFORMAT cf_shell_idlist_array;
  com_ptr_t<data_object_base_t> drop_data_object;
  com_ptr_t<virtual_data_object_t> drop_virtual_data_object;
  IDataObject* data_object = nullptr;  // no reference: valid while the drag lasts
  std::vector<std::wstring> drop_paths;
  bool is_short_cut_effect = false;
  CLIPFORMAT format = 0;
  std::vector<idlist_ptr_t> drop_idls;
  DWORD key_state = 0;
  // The names this drop created for the first components of virtual files.
  std::vector<std::wstring> created_names;

  // The size of the transfer buffer of virtual files.
  static constexpr DWORD transfer_size = 4 * 1024 * 1024;

 private:
  ~drop_target_t() override;
  int window_index() const;
  void end_drag();
  // The steps of a drop onto an item.
  void drop_on_playlist(pl_item_t* playlist, DWORD effect);
  void drop_on_folder(path_t* target, DWORD effect);
  void run_program(const std::wstring& program);
  void make_shortcuts(const std::wstring& folder, IShellLinkW* link);
  DWORD right_drop_menu(DWORD desired, DWORD allowed);
};

// A name from another program or a saved search made fit for a file name: leading and trailing white
// space and the characters \ / : * ? " < > | removed; empty when nothing is left.
std::wstring clean_file_name(const wchar_t* name);

// The components of a relative name of a foreign virtual file, safe to put below a folder: empty, "."
// and ".." parts dropped; nothing for a rooted name, a drive or stream name (any ':').
std::vector<std::wstring> safe_relative_components(const wchar_t* name);

}  // namespace g_t
