// The one virtual file system of the main program: known folders, shared icons, the playlist tree and
// the saved searches read from the per-user folder, the hidden "filesys_t" window, and the per-thread
// shell context. Built on the UI thread; every member is guarded by the program-wide section (`cs`)
// unless its comment says otherwise.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <commoncontrols.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "filesys/path_t.h"

namespace g_t {

class saver_t;
struct pl_item_t;

constexpr int known_size = 14;

class filesys_t {
 public:
  // The calling thread's shell context, made on first use on each thread and released when the thread
  // ends. Its interfaces are used only on that thread.
  struct tls_t {
    static tls_t* inst();
    tls_t();
    ~tls_t();
    tls_t(const tls_t&) = delete;
    tls_t& operator=(const tls_t&) = delete;

    com_ptr_t<IShellFolder> desktop;
    com_ptr_t<IWICImagingFactory> wic_factory;
    com_ptr_t<IShellFolder> co_sf;  // the Computer folder
    com_ptr_t<IImageList> img_list_small;
    com_ptr_t<IImageList> img_list_large;
    com_ptr_t<IImageList> img_list_ex_la;
    com_ptr_t<IImageList> img_list_jumbo;
  };

  // The process's file system, built on first use from the per-user folder of this program.
  static filesys_t* inst();
  // A file system reading its state files from `user_dir` (with a trailing backslash).
  explicit filesys_t(const std::wstring& user_dir);
  ~filesys_t();
  filesys_t(const filesys_t&) = delete;
  filesys_t& operator=(const filesys_t&) = delete;

  // The calling thread's image list whose icons are at least `size` pixels wide (the jumbo list
  // when none is).
  static IImageList* get_img_list(int size);

  // Builds the default playlist tree unless a tree was read.
  void init_playlist();

  // Reads a whole "playlist.bin" image (version byte first) into a new root; null when the image is
  // not a complete tree of versions 1 to 3.
  static pl_item_t* read_playlist(const uint8_t* bytes, size_t size);
  // The queries of a whole "ev_items.bin" image; false when it is not a complete version 1 list.
  static bool read_ev_items(const uint8_t* bytes, size_t size, std::vector<std::wstring>& out);

  // Gives the node the name it shows under its parent: its target's display name or its own name,
  // with "<2>", "<3>", ... when a sibling (as the calling window sees them) already has it.
  static void update_pl_item_unique_path_name(pl_item_t* node);

  // Item paths from texts: "<Everything>" and its saved searches, and shell items parsed by the shell
  // (the empty text is the desktop). False when nothing can be made of the text.
  static bool make_path(path_t& out, const wchar_t* text);
  // The components of a path text; a part in angle brackets stays one component.
  static std::vector<std::wstring> parse_path(const wchar_t* text);
  // The real path text of a search result's path text.
  static std::wstring expand_everything_path(const wchar_t* text);
  // The display name of a child by the file system's naming rule; false when the shell gives none.
  static bool get_disp_name_of(IShellFolder* parent, const ITEMIDLIST* child, wchar_t* name, int size,
                               uint32_t attributes);

  // The saver link's sources of the playlist (kind 0) and the saved searches (kind 2).
  static void install_saver_sources(saver_t& link);
  // The blob bodies those sources send (the link writes the playlist's version byte itself).
  void serialize_playlist(byte_vector_t& out);
  void serialize_ev_items(byte_vector_t& out);

  static bool read_exact(HANDLE file, void* buffer, DWORD count);

  CRITICAL_SECTION* cs;  // the program-wide section
  GUID known_folder_ids[known_size] = {};
  ITEMIDLIST* known_folder_idls[known_size] = {};  // null when the lookup failed
  wchar_t* known_folder_path[known_size] = {};     // null when the folder has no file-system path
  wchar_t known_folder_name[known_size][512] = {};
  int folder_icon_idx = -1;
  HICON link_icon = nullptr;
  HICON playlist_item_icon = nullptr;    // 256 x 256, of playlist folders
  HICON everything_item_icon = nullptr;  // 256 x 256, of saved searches
  // Extensions with their leading dot (".zip"); the plug-in host reports the first two, the settings
  // fill the ignore lists.
  std::vector<std::wstring> susie_archive_exts;
  std::vector<std::wstring> susie_import_exts;
  std::vector<std::wstring> thumb_archive_ignore_exts;
  std::vector<std::wstring> susie_archive_ignore_exts;
  std::vector<std::wstring> susie_import_ignore_exts;
  pl_item_t* pl_root = nullptr;  // null until read or built by init_playlist
  DWORD ui_thread_id = 0;
  std::vector<std::wstring> ev_items;  // the saved searches (their queries)
  window_t window;

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp);
  void create_window();
  void read_known_folders();
  void load_icons();
  void read_playlist_file(const std::wstring& file);
  void read_ev_items_file(const std::wstring& file);
};

}  // namespace g_t
