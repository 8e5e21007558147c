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
#include <unordered_map>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/base/idlist.h"
#include "filesys/ext_list.h"
#include "filesys/network_folder.h"
#include "filesys/path_t.h"

namespace g_t {

class saver_t;
struct pl_item_t;
struct EVERYTHING_IPC_LISTW;

constexpr int known_size = 14;
// Rows of the known-folder table that the resolution reads by name.
constexpr int known_computer_idx = 1;
constexpr int known_network_idx = 3;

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
    com_ptr_t<network_shell_folder_t> network_folder;  // stands in for the shell's Network folder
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

  // --- Path resolution. make_path, format_path and get_idl_cache (and what resolves through them:
  // links whose description names a search result, playlist lookups) wait for pool threads whose work
  // may take `cs`: calling them while holding it is fatal.
  // Fills `out` from any text: "<Playlist>" texts, "<Everything>" texts, and shell items walked by
  // display names from the desktop (the empty text is the desktop). False when no item can be made;
  // `out` is then unusable.
  bool make_path(path_t& out, const wchar_t* text);
  // Fills `out` from a file-system path text (archive members after the archive) without walking
  // display names. Holds `cs` itself, waits for nothing.
  bool make_path_fast(path_t& out, const wchar_t* text);
  // The path of a playlist node ("<Playlist>" and the unique names below it), with a reference to it.
  bool make_path_from_pl_item(path_t& out, pl_item_t* node);
  // The display-name path of a user text, worked out on a pool thread.
  std::wstring format_path(const wchar_t* text);
  // The same on the calling thread: a UNC text goes below the Network folder's name, a drive text
  // below the Computer folder's name and the drive's name; empty for a drive that does not exist.
  std::wstring format_path_(const wchar_t* text);
  // The real path text of a search result's path text.
  static std::wstring expand_everything_path(const wchar_t* text);
  // The item a shell link file points to (its target, or the "<Everything>" text of its description).
  bool expand_link(path_t* out, path_t* link);
  // The file-system path of an item (an archive member's is its archive file's); empty when none.
  std::wstring get_real_path(path_t* path);
  // A text that identifies the item (the key of caches).
  std::wstring get_unique_path(path_t* path);
  // The identifier list of the child `name` of `folder` (relative to it), found once by text and then
  // kept for the life of the program; `index` receives which of the children showing that name it is
  // (0 for the first). Null when there is no such child. `parent_text` is the folder's path text.
  idlist_ptr_t get_idl_cache(path_t* folder, const wchar_t* name, const wchar_t* parent_text, int* index);
  // The uncached search, on the calling thread.
  idlist_ptr_t get_idl_cache_inner_(path_t* folder, const wchar_t* name, int* index);
  // 32-bit FNV-1a over the key's UTF-16 code units, low byte first.
  static uint32_t idl_cache_hash(const std::wstring& key);
  // For a name of a folder whose children may share display names: the index of the occurrence that
  // a "<k>" suffix names (k - 1; 0 without a number), and the name cut before its first "<".
  static int same_name_index(const wchar_t* name, std::wstring* cut);

  // --- Names, binding and attributes.
  // The start of the last component (a part in angle brackets is one component); the text itself
  // when it has one component.
  static const wchar_t* find_last_name(const wchar_t* text);
  // The file name of the last component (of a search result's real path when it is bracketed).
  static std::wstring get_filename(const wchar_t* text);
  static std::wstring get_filename(path_t* path);
  // A shell link's target's display name (empty when it cannot be read); other items' own.
  std::wstring get_filename_link(path_t* path);
  static std::wstring get_parent_path(const wchar_t* text);
  static std::wstring get_child_path(const wchar_t* text);
  // The item as a shell folder of the calling thread; null when it is none.
  com_ptr_t<IShellFolder> bind_sf_real(path_t* path);
  // The item's parent folder and, where the shell gives one, the item's id in it (pointing into the
  // path's own list).
  com_ptr_t<IShellFolder> bind_parent_sf_real(path_t* path, const ITEMIDLIST** child);
  // Attribute bits of any item (shell items, archive members, playlist nodes, "<Everything>" items).
  uint32_t get_attributes_of(path_t* path);
  // Attribute bits of a shell child (of the folder itself without a child); archive files count as
  // folders.
  uint32_t get_attributes_of(IShellFolder* folder, const ITEMIDLIST* child, const wchar_t* name);
  bool is_susie_archive_fast(const wchar_t* name) const;
  bool is_susie_import_fast(const wchar_t* name) const;
  bool is_susie_import_ignore_fast(const wchar_t* name) const;
  // Rebuilds the archive ignore lists from the setting (";"-separated extensions).
  void update_susie_archive_ignore_exts();
  void update_susie_archive_ignore_exts(const std::wstring& setting);
  // Index of a known folder among the first 11 of the table; -1 when it is not there.
  int get_known_folder_idx(const GUID& id) const;
  // Whether several children of the folder may show the same display name (folders outside the file
  // system other than the pictures, documents, videos and network folders).
  bool is_same_name_system_folder(path_t* path);

  // --- Listings. The file system never sorts them: callers do.
  // One child of a listing: one zero-filled block (a heap-block header whose count pointer is null,
  // then the record) that holds the caller's record, whose first member is this path. The caller
  // owns it and ends it with `free`.
  struct gc_result_t {
    path_t path;
    // A block for a record of `record_size` bytes (at least a path's) with the path constructed and
    // the rest of the record zero.
    static gc_result_t* make(int record_size);
    // Destroys the path and frees the block.
    static void free(gc_result_t* result);
    static void free_all(std::vector<gc_result_t*>& results);
  };
  struct file_info_entry_t;  // an archive listing (filesys/archive_listing.h)

  // Fills `out` (emptied first, its capacity kept) with the children of a folder-like item: shell
  // folders (the desktop with "<Playlist>" and "<Everything>" first), links to folders, playlist
  // nodes as the calling window sees them, the saved searches and their results. `record_size` is
  // the size of the caller's record type. With `folders_only`, only folders and links (and, in
  // search listings, archive files) are listed. False when the item cannot be listed. Called on the
  // UI thread, a shell listing runs on a pool thread of its own while this thread waits: the calling
  // thread must not hold `cs`.
  bool get_children(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  // The shell listing of `folder`, bound as `*sf`, on the calling thread.
  bool get_children_sf_(IShellFolder** sf, path_t* folder, std::vector<gc_result_t*>* out, int record_size,
                        bool folders_only);
  // The arguments and outcome of a shell listing handed to a pool thread.
  struct gc_sf_args_t {
    path_t* folder;
    std::vector<gc_result_t*>* out;
    int record_size;
    bool folders_only;
    bool is_shell_folder = false;  // the item bound as a shell folder
    bool result = false;
  };
  // Binds and lists the folder of `args`: on the UI thread through a pool thread of the listings'
  // own pool in the multithreaded apartment, elsewhere on the calling thread.
  void get_children_sf(gc_sf_args_t* args);
  // The pool thread's entry: binds the folder with this thread's shell context and lists it.
  static void get_children_sf_proc(void* args);
  // The index of the first member of `listing` whose path inside the archive (a leading "\" skipped)
  // equals `name` without regard to case; -1 when there is none.
  static int get_file_idx(const file_info_entry_t* listing, const wchar_t* name);
  // The search tool's reply to a saved search (owned by the caller, freed with free()); null for
  // none.
  EVERYTHING_IPC_LISTW* search_everything(const wchar_t* text, bool match_path, bool regex);

  // --- Icons. Any thread with COM.
  // A system image-list index from the item's kind and extension alone, without reading the item.
  int load_icon_idx_fast(path_t* path);
  // The item's own icon: an index of the system image list of `size` in `*idx`, or an icon handle
  // the caller destroys in `*icon` (both may be null; at most one is set). `parent` is the item's
  // folder, or null to ask by file name alone.
  void load_icon(IShellFolder* parent, path_t* path, int size, HICON* icon, int* idx);

  // --- Playlist refresh.
  // Brings the node of a "<Playlist>" text up to date before it is listed; false when there is no
  // such node or its folder cannot be read.
  bool update_pl_items_block(const wchar_t* text);
  // Refreshes a path entry's children from its folder (with `force` clear, only the first time);
  // true when there was nothing to do or it was refreshed.
  bool update_pl_item_block(pl_item_t* node, bool force);

  // --- Playlist lookups by text.
  // The node a "<Playlist>" text names, with a reference for the caller; the missing nodes below a
  // node assigned to a path are made as path entries. Null when the text names nothing.
  pl_item_t* get_pl_item(const wchar_t* text);
  // The shallowest node assigned to a path along a "<Playlist>" text, and in `rest` the text below it.
  // Takes `cs` (a caller may hold it already).
  pl_item_t* get_assigned_root_pl_item(const wchar_t* text, std::wstring* rest);

  // The components of a path text; a part in angle brackets stays one component.
  static std::vector<std::wstring> parse_path(const wchar_t* text);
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
  // fill the archive ignore lists. New lists are published under `cs`; the name tests read them without it.
  ext_list_t susie_archive_exts;
  ext_list_t susie_import_exts;
  ext_list_t thumb_archive_ignore_exts;
  ext_list_t susie_archive_ignore_exts;
  ext_list_t susie_import_ignore_exts;
  pl_item_t* pl_root = nullptr;  // null until read or built by init_playlist
  DWORD ui_thread_id = 0;
  // Identifier lists of children found by text, relative to their folders, keyed by the folder's text,
  // "\" and the child's name; only ever added to.
  struct idl_cache_hasher_t {
    size_t operator()(const std::wstring& key) const { return idl_cache_hash(key); }
  };
  std::unordered_map<std::wstring, idlist_ptr_t, idl_cache_hasher_t> idl_cache;
  std::vector<std::wstring> ev_items;  // the saved searches (their queries)
  // System image-list indices by extension (with its dot; "" for none; case counts), asked once each.
  std::unordered_map<std::wstring, int, idl_cache_hasher_t> icon_idx_cache;
  window_t window;

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp);
  void create_window();
  void read_known_folders();
  void load_icons();
  void read_playlist_file(const std::wstring& file);
  void read_ev_items_file(const std::wstring& file);
  // Archive members inside resolved paths (their archives' listings).
  bool resolve_archive_member(path_t& out);
  uint32_t get_member_attributes(path_t* path);
  // The children of a folder level inside an archive.
  bool get_children_archive(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool get_children_search(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool get_children_playlist(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool get_children_link(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
};

}  // namespace g_t
