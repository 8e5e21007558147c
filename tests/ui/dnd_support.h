// Helpers of the drag-and-drop tests: a main window that records the dragging flag and hands out
// drag-image helpers, a view that answers hit tests from a table of items, another program's data
// object (files, virtual files with streams that hand out little at a time, shell items), folders of
// the test's own, and the thread's modifier keys set by hand. Test (UI) thread.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "filesys/path_t.h"
#include "tests/ui/widget_test_support.h"
#include "ui/dnd/drop_target.h"
#include "ui/widgets/pane_host.h"

namespace g_t::test {

class dnd_host_t : public pane_host_t {
 public:
  HWND get_handle() const override { return frame.get_handle(); }
  int get_id() const override { return 0; }
  int get_dpi() const override { return 96; }
  void add_main_item(popupmenu_t*) override {}
  void add_mode_item(popupmenu_t*) override {}
  void register_drag_drop(HWND window, IDropTarget* target) override { ::RegisterDragDrop(window, target); }
  void set_dragging(bool on) override { dragging = on; }
  IDropTargetHelper* get_drop_target_helper() const override { return nullptr; }
  IDragSourceHelper* get_drag_source_helper() const override { return drag_source_helper; }
  void show_item_context_menu(path_t* path) override { context_menus.push_back(path->path.c_str()); }

  plain_main_window_t frame{0, {100, 100, 700, 500}};
  bool dragging = false;
  IDragSourceHelper* drag_source_helper = nullptr;
  std::vector<std::wstring> context_menus;
};

// A view whose items lie at x = 0, 1, 2, ... (any y); other points hold nothing.
class dnd_view_t : public drop_target_t::client_t {
 public:
  path_t* dt_hit_test(int x, int y) override;
  void dt_drag_enter(int, int) override { calls.push_back("enter"); }
  void dt_drag_over(int, int) override { calls.push_back("over"); }
  void dt_drag_leave() override { calls.push_back("leave"); }
  void dt_drop() override { calls.push_back("drop"); }

  std::vector<path_t> items;
  std::vector<std::string> calls;
};

// A path of the file system for a file-system text (fatal to the test when none can be made).
path_t fs_path(const std::wstring& text);

// Another program's data object: the formats it is given, nothing of the program's own.
class foreign_data_object_t : public IDataObject {
 public:
  struct virtual_file_t {
    std::wstring name;
    std::string bytes;
    DWORD attributes = 0;   // with FD_ATTRIBUTES when not 0
    size_t fail_after = 0;  // the stream fails after this many bytes; 0 never
  };

  foreign_data_object_t() = default;
  // CF_HDROP with these names.
  void set_files(const std::vector<std::wstring>& names);
  // "FileGroupDescriptorW" and "FileContents"; `claimed` overstates the count in the block when set.
  void set_virtual_files(const std::vector<virtual_file_t>& files, UINT claimed = 0);
  // "Shell IDList Array" with raw bytes.
  void set_idlist_array(const std::string& bytes);
  // "Shell IDList Array" of these absolute items below the desktop.
  void set_items(const std::vector<const ITEMIDLIST*>& items);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_count; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  LONG ref_count = 1;
  std::map<CLIPFORMAT, std::string> blocks;  // HGLOBAL formats and their bytes
  std::vector<virtual_file_t> files;
};

// A stream over `bytes` that hands out at most `chunk` bytes per read and fails after `fail_after`
// bytes (0: never).
IStream* make_trickle_stream(const std::string& bytes, size_t chunk, size_t fail_after = 0);

// Sets the thread's Alt, Ctrl and Shift as the drop target reads them, for the scope.
class modifier_keys_t {
 public:
  modifier_keys_t(bool alt, bool ctrl, bool shift);
  ~modifier_keys_t();
  modifier_keys_t(const modifier_keys_t&) = delete;
  modifier_keys_t& operator=(const modifier_keys_t&) = delete;

 private:
  BYTE saved_[256];
};

// The system's temporary folder without its closing backslash.
std::wstring temp_folder();
// A new empty folder below `parent` (created, with earlier contents removed); its path.
std::wstring fresh_folder(const std::wstring& parent, const std::wstring& name);
// The names in a folder ("sub\" for folders), sorted.
std::vector<std::wstring> folder_names(const std::wstring& dir);
// Runs `drop` after a DragEnter and a DragOver with the key state, and returns the effect.
DWORD drag_and_drop(IDropTarget* target, IDataObject* data, DWORD keys, DWORD allowed, POINTL at);
// Pumps until no shell file operation runs any more (at most `limit_ms`).
bool wait_transfers(DWORD limit_ms = 20000);

}  // namespace g_t::test
