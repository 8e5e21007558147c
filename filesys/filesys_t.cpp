// The file system object: construction in start-up steps, the hidden "filesys_t" window, known folders,
// icons and destruction at process exit. UI thread.
#include "filesys/filesys_t.h"

#include <commctrl.h>
#include <knownfolders.h>
#include <ole2.h>
#include <shellapi.h>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/prog.h"
#include "core/base/trace.h"
#include "core/base/window_class.h"
#include "core/threads/sort.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/playlist/pl_item_t.h"
#include "resources/resource_ids.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Posted to the hidden window by threads that cannot set its timers themselves (wParam the timer,
// lParam its delay in milliseconds).
constexpr UINT arm_timer_message = WM_APP + 1;

// The order is part of the contract: known_computer_idx (1) and known_network_idx (3) pick rows by
// position, and get_known_folder_idx looks only at the first 11. known_size must match the number
// of entries, since read_known_folders dereferences each one.
const GUID* const known_folders[known_size] = {
    &FOLDERID_Desktop,          &FOLDERID_ComputerFolder,  &FOLDERID_ControlPanelFolder, &FOLDERID_NetworkFolder,
    &FOLDERID_HomeGroup,        &FOLDERID_Libraries,       &FOLDERID_Documents,          &FOLDERID_Pictures,
    &FOLDERID_Videos,           &FOLDERID_DocumentsLibrary, &FOLDERID_PicturesLibrary,   &FOLDERID_VideosLibrary,
    &FOLDERID_MusicLibrary,     &FOLDERID_RecycleBinFolder,
};

// How the sort reads the paths at the start of the items it orders.
const sort_t::path_access_t path_access = {
    [](void* p) { return static_cast<path_t*>(p)->is_folder(); },
    [](void* p) { return static_cast<path_t*>(p)->disp_name.c_str(); },
    [](void* p) { return static_cast<path_t*>(p)->path.c_str(); },
};

}  // namespace

// The first call builds the object, and the constructor takes the calling thread as the UI thread,
// so that call must come from there.
filesys_t* filesys_t::inst() {
  static filesys_t fs(get_user_dir());
  return &fs;
}

filesys_t::filesys_t(const std::wstring& user_dir) : cs(cs_t::inst()) {
  TRACE_ENTER();
  PROG(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); ::OleInitialize(nullptr);
       ::InitCommonControls());
  // Recorded before the window exists: arm_timer compares against it to decide whether it may set
  // a timer directly.
  ui_thread_id = ::GetCurrentThreadId();
  PROG(create_window());
  tls_t::inst();
  PROG(wchar_t program_files[MAX_PATH] = {};
       ::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, program_files);
       SHFILEINFOW info = {};
       ::SHGetFileInfoW(program_files, 0, &info, sizeof info, SHGFI_ICONLOCATION | SHGFI_ICON);
       folder_icon_idx = info.iIcon; if (info.hIcon) ::DestroyIcon(info.hIcon));
  read_known_folders();
  // The handle belongs to this object until the destructor; when the call fails it stays null from
  // the initializer and is skipped there.
  PROG(SHSTOCKICONINFO stock = {sizeof stock};
       ::SHGetStockIconInfo(SIID_LINK, SHGSI_ICON | SHGSI_LARGEICON | SHGSI_SYSICONINDEX | SHGSI_ICONLOCATION, &stock);
       link_icon = stock.hIcon);
  PROG(load_icons());
  read_playlist_file(user_dir + L"playlist.bin");
  read_ev_items_file(user_dir + L"ev_items.bin");
  update_susie_archive_ignore_exts();
  sort_t::set_path_access(path_access);
}

filesys_t::~filesys_t() {
  TRACE_ENTER();
  // Detached first, so that no message reaches on_message while the members it uses are being torn
  // down.
  if (window) ::RemoveWindowSubclass(window.get(), subclass_proc, 1);
  {
    lock_t l(cs);
    // CoTaskMemFree accepts null, so rows whose lookup failed need no test.
    for (int i = 0; i < known_size; ++i) {
      ::CoTaskMemFree(known_folder_idls[i]);
      ::CoTaskMemFree(known_folder_path[i]);
      known_folder_idls[i] = nullptr;
      known_folder_path[i] = nullptr;
    }
    idl_cache.clear();
    ev_items.clear();
  }
  // The queues' references are collected under the lock and dropped after it. A node waiting in
  // both queues appears twice here and is released twice, once for each reference.
  std::vector<pl_item_t*> queued;
  {
    lock_t l(cs);
    queued = std::move(update_queue);
    queued.insert(queued.end(), on_update_queue.begin(), on_update_queue.end());
    on_update_queue.clear();
    for (pl_cmd_t* command : undo_list) delete command;
    undo_list.clear();
  }
  for (pl_item_t* node : queued) node->release();
  release_file_cache();
  release_archive_infos();
  // The member is cleared before the release, so code run by the release finds no tree instead of
  // a dying one.
  if (pl_root) std::exchange(pl_root, nullptr)->release();
  for (HICON icon : {link_icon, playlist_item_icon, everything_item_icon})
    if (icon) ::DestroyIcon(icon);
  window.reset();
}

void filesys_t::create_window() {
  TRACE_ENTER();
  register_plain_window_class(L"filesys_t");
  TRACE(window.reset( ::CreateWindowW( L"filesys_t", L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr, ::GetModuleHandleW( nullptr ), nullptr ) ));
  ::SetWindowSubclass(window.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// `self` is the pointer create_window registered, valid only while the subclass is installed.
LRESULT CALLBACK filesys_t::subclass_proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<filesys_t*>(self)->on_message(msg, wp, lp); });
}

LRESULT filesys_t::on_message(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && (wp == refresh_timer || wp == change_timer)) {
    // The flushes stop their timers themselves.
    const bool refresh = wp == refresh_timer;
    // `refresh` is captured by value, so the operation does not depend on this call's stack frame.
    a_sync(exclusive_kind, true) << [this, refresh] {
      wid_scope_t all(MAX_WINDOW);
      if (refresh)
        flush_update_pl_item_async();
      else
        flush_on_update_pl_item();
    };
  } else if (msg == arm_timer_message) {
    ::SetTimer(window.get(), wp, static_cast<UINT>(lp), nullptr);
    // The request is private to this window, so it ends here and is not passed down the subclass
    // chain.
    return 0;
  }
  return ::DefSubclassProc(window.get(), msg, wp, lp);
}

// SetTimer works only on the thread that owns the window, so other threads post the request.
// Arming an id again restarts its delay, which batches bursts: with 300 ms, arming at 0 and again
// at 200 fires once, at about 500.
void filesys_t::arm_timer(UINT_PTR id, UINT delay_ms) {
  if (::GetCurrentThreadId() == ui_thread_id)
    ::SetTimer(window.get(), id, delay_ms, nullptr);
  else
    ::PostMessageW(window.get(), arm_timer_message, id, static_cast<LPARAM>(delay_ms));
}

void filesys_t::read_known_folders() {
  TRACE_ENTER();
  IShellFolder* desktop = tls_t::inst()->desktop.get();
  for (int i = 0; i < known_size; ++i) {
    // List and path are looked up separately because a virtual folder such as Computer has a list
    // but no path. Without a list the name stays empty.
    PROG(known_folder_ids[i] = *known_folders[i];
         ::SHGetKnownFolderIDList(known_folder_ids[i], 0, nullptr, &known_folder_idls[i]);
         if (FAILED(::SHGetKnownFolderPath(known_folder_ids[i], 0, nullptr, &known_folder_path[i])))
             known_folder_path[i] = nullptr;
         if (known_folder_idls[i])
             get_disp_name_of(desktop, known_folder_idls[i], known_folder_name[i], 512, SFGAO_FOLDER));
  }
}

// The icons are loaded without LR_SHARED, so the destructor has to destroy them.
void filesys_t::load_icons() {
  TRACE_ENTER();
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  TRACE(playlist_item_icon = static_cast<HICON>( ::LoadImageW( module, MAKEINTRESOURCEW( IDI_PLAYLIST_ITEM ), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR ) ));
  TRACE(everything_item_icon = static_cast<HICON>( ::LoadImageW( module, MAKEINTRESOURCEW( IDI_EVERYTHING_ITEM ), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR ) ));
}

IImageList* filesys_t::get_img_list(int size) {
  tls_t* tls = tls_t::inst();
  // Tried from small to large, and the first wide enough wins: with lists of 16, 32 and 48 pixels,
  // a size of 40 gets the 48 list and 100 falls through to jumbo. The pointer is borrowed from the
  // thread's context, so the caller must not release it.
  for (IImageList* list : {tls->img_list_small.get(), tls->img_list_large.get(), tls->img_list_ex_la.get()}) {
    int cx = 0, cy = 0;
    if (SUCCEEDED(list->GetIconSize(&cx, &cy)) && cx >= size) return list;
  }
  return tls->img_list_jumbo.get();
}

// A short read counts as failure, so a file that ends early is never taken as complete. A count of
// 0 succeeds, which lets get_file_data return an empty file.
bool filesys_t::read_exact(HANDLE file, void* buffer, DWORD count) {
  DWORD got = 0;
  return ::ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

}  // namespace g_t
