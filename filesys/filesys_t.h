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
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/base/idlist.h"
#include "core/base/path_wstring.h"
#include "core/clients/saver_protocol.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/ext_list.h"
#include "filesys/paths/network_folder.h"
#include "filesys/paths/path_t.h"

namespace g_t {

class saver_t;
class sandbox_t;
class thumb_cache_t;
struct pl_item_t;
struct EVERYTHING_IPC_LISTW;

// What is known of an item: its type text, times (FILETIMEs) and size; all 0 when nothing is.
struct file_info_t {
  path_wstring_t type_name;
  uint64_t created = 0;
  uint64_t accessed = 0;
  uint64_t written = 0;
  uint64_t size = 0;
};

constexpr int known_size = 14;
// Rows of the known-folder table that the resolution reads by name.
constexpr int known_computer_idx = 1;
constexpr int known_network_idx = 3;

class filesys_t {
 public:
  // The calling thread's shell context, made on first use on each thread and released by the thread on
  // its way out (leave_thread, core/threads/thread_leave.h). Its interfaces are used only on that thread.
  struct tls_t {
    static tls_t* inst();
    // Releases the calling thread's context, if it has one (its step of leave_thread).
    static void release();
    // How many threads ended with their context still made: each is left unreleased.
    static long left_at_thread_exit();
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
    HRESULT co_result = E_FAIL, ole_result = E_FAIL;  // what the constructor's COM and OLE start gave
  };

  // Timers of the hidden window: the refresh batch and the change fan-out.
  static constexpr UINT_PTR refresh_timer = 2;
  static constexpr UINT refresh_delay_ms = 300;
  static constexpr UINT_PTR change_timer = 3;
  static constexpr UINT change_delay_ms = 10;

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
  // The same from another base text.
  static void set_unique_name(pl_item_t* node, const wchar_t* base);

  // --- Path resolution. make_path, format_path and get_idl_cache (and what resolves through them:
  // links whose description names a search result, playlist lookups) wait for pool threads whose work
  // may take `cs`: calling them while holding it is fatal.
  // Fills `out` from any text: "<Playlist>" texts, "<Everything>" texts, and shell items walked by
  // display names from the desktop (the empty text is the desktop). False when no item can be made;
  // `out` is then unusable.
  bool make_path(path_t& out, const wchar_t* text);
  // Fills `out` from a file-system path text (archive members after the archive) without walking
  // display names. Asks the disk and the shell, and for an archive member's attributes its listing
  // (and so perhaps a host): the calling thread must not hold `cs`.
  bool make_path_fast(path_t& out, const wchar_t* text);
  // The same without an archive member's attributes. Takes no lock; the calling thread should not
  // hold `cs` either, since the disk may be slow.
  bool make_path_fast_list(path_t& out, const wchar_t* text);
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
  // Whether the item has a file-system path whose file is gone.
  bool is_missing(path_t* path);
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
  struct file_info_entry_t;  // an archive listing (filesys/archives/archive_listing.h)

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

  // --- Playlist refresh. Refreshes list folders, so the calling thread must not hold `cs`.
  // Brings the node of a "<Playlist>" text up to date before it is listed; false when there is no
  // such node or its folder cannot be read.
  bool update_pl_items_block(const wchar_t* text);
  // Refreshes a path entry's children from its folder (with `force` clear, only the first time);
  // true when there was nothing to do or it was refreshed.
  bool update_pl_item_block(pl_item_t* node, bool force);
  // Inside an async operation: refreshes a path entry; true when it is no path entry or was
  // refreshed, false when its target is no folder; an unreadable folder raises failed_t. The flag is
  // not read.
  bool update_pl_item_async(pl_item_t* node, bool flag = false);
  // Merges a fresh listing (records of sizeof(pl_item_t)) into the node's children and takes the
  // records over; true.
  bool update_pl_item_children(pl_item_t* node, std::vector<gc_result_t*>& fresh);
  // Queues a node for the refresh batch 300 ms after the last newly queued node. Any thread.
  void push_update_pl_item(pl_item_t* node);
  // The refresh batch: each queued node on its own, in queue order.
  void flush_update_pl_item_async();
  // Counts a change of the node and queues it for the views 10 ms after the last newly queued node.
  // Any thread.
  void push_on_update_pl_item(pl_item_t* node);
  // Tells every view of the queued changes.
  void flush_on_update_pl_item();
  // Re-orders a path entry's children by its own sort mode (0, 2 or 3).
  void sort_pl_item(pl_item_t* node);
  // Recomputes the save marks and drops the entries nobody needs.
  void cleanup_pl_item();
  // Examines the pending links of the tree's nodes outside the lock, so that walks under the lock
  // can ask whether a target is a folder without waiting for other threads.
  void resolve_tree_links();

  // --- Windows and the playlist panes (UI thread, with the thread's window index set).
  // Gives the calling window its "<Temporary>" node.
  void attach_window();
  void detach_window();
  // Inside an async operation: opens the node and its ancestors in the calling window; false when
  // one of them could not be refreshed.
  bool open_pl_item_async(pl_item_t* node);
  bool close_pl_item(pl_item_t* node);
  // Refreshes the playlist pane of every main window in use.
  void update_playlist();
  // Whether a playlist command can be undone and one redone now.
  void get_undo_states(bool* undo_enabled, bool* redo_enabled);

  // --- Saved searches, with their announcement to the panes. UI thread.
  void add_ev_item(const wchar_t* query);
  void remove_ev_item(const wchar_t* query);
  void remove_ev_items(path_t** paths, int count);
  void on_update_ev_items();

  // --- Shell changes (UI thread).
  // Keeps the targets of the playlist tree in step with one shell change.
  void on_shell_change(change_notify_t::cn_event_t* ev);
  // A notification's list in the desktop-relative form the tree compares: null for null, for an
  // empty list and for the desktop; else a copy without a leading desktop item (free with
  // free_idlist).
  ITEMIDLIST* normalize_notify_idl(const ITEMIDLIST* list);
  // Gives the nodes assigned to `old_text` (a file-system path of `depth` components) the item
  // `new_idl`; the new targets are resolved without the lock. True when a node took a new target.
  bool rename_by_path(const wchar_t* old_text, int depth, const ITEMIDLIST* new_idl);

  // --- Item bytes and information. Any thread; the lock is taken only for playlist entries.
  // The item's bytes in a buffer the caller frees with free(); null when they cannot be read.
  void* get_file_data(path_t* path, int* size);
  void* get_file_data_susie(path_t* path, int* size);
  bool get_file_type(path_t* path, path_wstring_t* out);
  // False only for an archive member that cannot be resolved.
  bool get_file_info(path_t* path, file_info_t* out);
  bool get_file_time(path_t* path, uint64_t* created, uint64_t* accessed, uint64_t* written);
  const file_info_t* get_file_info_cache(path_t* path);
  // Whether `child` lies strictly below `parent` (texts compared without regard to case); an empty
  // parent holds everything.
  static bool is_parent(const wchar_t* parent, const wchar_t* child);

  // --- Pictures. Any thread. Each converter returns a new block of width x height 32-bit pixels
  // (freed with free()) in the source's row order, or null when the picture is empty, too large or
  // memory runs out; the caller has checked that the source rows fit its pixel block.
  // Rows of 3-byte pixels padded to 4 bytes; alpha 255.
  static void* convert_24bit_to_32bit(const void* pixels, int width, int height);
  // Rows of 1-byte grey values padded to 4 bytes: v gives (v, v, v, 255).
  static void* convert_8bit_to_32bit(const void* pixels, int width, int height);
  // Rows of 1-byte indices padded to 4 bytes into the palette behind the 40-byte header of `info`
  // (`info_size` bytes), which also gives the size; alpha 255. Indices past the palette (its
  // announced count, cut to what the block holds) come out opaque black.
  static void* convert_8bit_pallet_to_32bit(const void* pixels, const BITMAPINFO* info, int info_size);

  // --- Thumbnails: 32-bit bottom-up pictures in page-file regions (a 40-byte header, then the rows),
  // taken from the thumbnail cache, the shell, the item's own picture or the first pictures of an
  // archive. Any thread, several at once; the calling thread must not hold `cs`. `w` and `h` receive
  // the size of the picture the thumbnail was made from; an empty region means none.
  mmf_resource_t get_thumb(path_t* path, int width, int max_height, int* w, int* h, bool use_cache);
  // The routes, in the order get_thumb tries them; `key` is the item's unique path.
  mmf_resource_t get_thumb_cache(path_t* path, int width, int max_height, const wchar_t* key, int* w, int* h);
  mmf_resource_t get_thumb_sf(path_t* path, int width, const wchar_t* key, int* w, int* h, bool use_cache);
  mmf_resource_t get_thumb_susie_import(path_t* path, int width, int max_height, const wchar_t* key, int* w, int* h,
                                        bool use_cache);
  mmf_resource_t get_thumb_susie_archive(path_t* path, int width, int max_height, const wchar_t* key, int* w,
                                         int* h, bool use_cache);
  // The thumbnail of a shell thumbnail (a packed 32-bit bottom-up DIB of `dib_size` bytes, whose
  // alpha bytes may be adjusted in place) fitted into a `size` square; stored in the cache when it
  // took `thumb_thumb_time` since `start_time` and the item is no folder.
  mmf_resource_t extract_bmp_thumb_cache(path_t* path, int size, BITMAPINFO* dib, int dib_size, DWORD start_time,
                                         const wchar_t* key, bool use_cache);
  // The thumbnail of a decoded picture (32, 24 or 8 bits, `pixel_size` bytes of rows) `width` wide,
  // at most twice as high and at most `max_height` high; enlarged or reduced.
  static mmf_resource_t create_bitmap(const void* pixels, int pixel_size, const BITMAPINFO* info, int info_size,
                                      int width, int max_height);
  // Halftone scaling of 32-bit pixels, rows kept in order (a copy at the same size); with `alpha` the
  // alpha bytes are scaled too, else they become 255. False when no scaling surface can be made.
  static bool resize(void* dst, int dst_w, int dst_h, const void* src, int src_w, int src_h, bool alpha);
  // A packed 32-bit bottom-up DIB encoded as JPEG, or as PNG with its alpha; a movable global block
  // the caller frees, or null. `size` is not read.
  static HGLOBAL encode_thumb(const BITMAPINFOHEADER* dib, int size, bool png);
  // Bytes decoded by a plug-in host for the calling thread's main window; `name` (ANSI) picks the
  // plug-in. Pixels (freed with free()) whose rows fit `*pixel_size` bytes, or null.
  void* get_picture(const char* name, void* data, int size, BITMAPINFO** info, int* info_size, int* pixel_size);
  // Cached JPEG or PNG bytes decoded in this process to 32-bit bottom-up pixels (freed with free());
  // `header` receives their size. Null when they cannot be decoded.
  static void* get_picture_wic(const void* data, int size, BITMAPINFOHEADER* header);
  thumb_cache_t* thumb_cache();

  // --- The file cache: temporary files that stand for archives and members, deleted at the end.
  struct cache_entry_t {
    std::wstring key;   // the text the file stands for
    std::wstring file;  // full path of the temporary file
  };
  cache_entry_t* get_cache(const wchar_t* key);
  cache_entry_t* get_cache2(const wchar_t* key);
  // Stores the bytes in a new temporary file named after the key's last component.
  bool add_cache(const wchar_t* key, const void* data, int32_t size);
  // Has a plug-in host extract a member into a temporary file (the second flag is not read).
  bool add_cache(const wchar_t* key, const char* archive, int32_t position, const char* name, bool is_seven_zip,
                 bool second_flag);
  bool add_cache2(const wchar_t* key, const char* archive, int32_t position, const char* name, bool is_seven_zip,
                  bool second_flag);
  // Takes the file a host reported into `cache`, only when it lies inside the program's temporary
  // folder: the cache deletes its files at the end, and a host's reply must not name others.
  bool add_host_file(std::vector<cache_entry_t*>& cache, const wchar_t* key, const std::string& reply);
  // Deletes every cached file and empties both caches.
  void release_file_cache();

  // --- Archives, listed and read through the plug-in host; the host is asked outside `cs`, so the
  // calling thread must not hold it.
  // The listing of an ANSI archive path, from the three newest or from the host, with one reference
  // for the caller; null when no plug-in lists it.
  file_info_entry_t* get_archive_info(const char* archive);
  // Resolves an archive member path: `container` the ANSI path of the file the host opens, `member`
  // the path inside it (empty for the container itself), `cache` the cache entry standing for the
  // container (null for the archive file itself), `listing` (when given) the container's listing with
  // a reference for the caller. Nested archives on the way are extracted into the file cache.
  // `as_folder` asks for the listing of an archive (a member that is an archive is opened as one).
  bool expand(path_t* path, cache_entry_t** cache, file_info_entry_t** listing, std::string* container,
              std::wstring* member, bool as_folder);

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

  // The saver link's sources of the playlist (kind 0) and the saved searches (kind 2); the link is
  // the one the file system marks.
  static void install_saver_sources(saver_t& link);
  // Marks a kind for the next save on the installed link (none installed: nothing).
  static void set_dirty(saver_kind_t kind);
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
  // False when "playlist.bin" or "ev_items.bin" exists but could not be read: the store is then never
  // sent to the saver in this run, so the user's file survives.
  bool playlist_savable = true;
  bool ev_items_savable = true;
  // System image-list indices by extension (with its dot; "" for none; case counts), asked once each.
  std::unordered_map<std::wstring, int, idl_cache_hasher_t> icon_idx_cache;
  window_t window;
  // Nodes queued for a refresh and for the views, each holding one reference.
  std::vector<pl_item_t*> update_queue;
  std::vector<pl_item_t*> on_update_queue;
  std::vector<cache_entry_t*> file_cache;   // containers
  std::vector<cache_entry_t*> file_cache2;  // members extracted for drag and drop and commands
  file_info_entry_t* archive_infos[3] = {};  // the newest listings first, each holding a reference
  sandbox_t* hosts = nullptr;  // the plug-in host pool; null for the program's own
  sandbox_t* host_pool();      // the pool in use
  thumb_cache_t* thumbs = nullptr;  // the thumbnail cache; null for the program's own
  // Item information by path text. Nothing stores into it yet, so lookups find nothing and the
  // callers read the disk; it has its own lock, taken after `cs`.
  struct file_info_cache_t {
    file_info_cache_t() { ::InitializeCriticalSection(&lock); }
    ~file_info_cache_t() { ::DeleteCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<file_info_t> slots;
    std::unordered_map<std::wstring, size_t> map;
  } file_info_cache;
  // The undo list of playlist commands: `undo_pos` of them, from the front, are done.
  struct pl_cmd_t;
  std::vector<pl_cmd_t*> undo_list;
  int32_t undo_pos = 0;

  // --- Undoable playlist edits. UI thread, with the calling window's index set: positions are those
  // of the lists that window sees. Each builds a command, performs it, cuts away the undone commands
  // and appends it; the panes are refreshed after. Commands hold their own references: a caller keeps
  // its own.
  void rename_pl_item(pl_item_t* node, const wchar_t* new_name);
  // The nodes go just before `target`, in the target's parent. Refused (false, nothing recorded) when
  // they are not all children of one parent, or when the target is one of them or lies below one.
  bool move_pl_items(pl_item_t* target, pl_item_t** nodes, int count);
  // New nodes (in no list) go just before `target`.
  void insert_pl_items(pl_item_t* target, pl_item_t** nodes, int count);
  // Refused (false, nothing recorded) when the nodes are not all children of one parent.
  bool delete_pl_items(pl_item_t** nodes, int count);
  void set_pin_pl_items(pl_item_t** nodes, int count, bool value);
  void set_shuffle_pl_items(pl_item_t** nodes, int count, bool value);
  void set_play_mode_pl_items(pl_item_t** nodes, int count, uint32_t mode);
  void set_sort_mode_pl_items(pl_item_t** nodes, int count, uint32_t mode);
  void undo_pl();
  void redo_pl();
  // Refreshes a path entry, then draws a new shuffle order of its children with `current` first.
  // Must not be called holding `cs`.
  void do_shuffle(pl_item_t* node, pl_item_t* current);

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp);
  void create_window();
  // Brings a path entry's target up to date with a resolved copy, unless it changed meanwhile.
  void write_back_target(pl_item_t* node, const path_t& resolved);
  // Examines outside the lock the pending links of the nodes that `collect` gathers under it.
  void resolve_links(const std::function<void(std::vector<pl_item_t*>&)>& collect);
  // Tells the playlist nodes, the panes and the saver that the saved searches changed.
  void announce_ev_items();
  // Arms a timer of the hidden window from any thread.
  void arm_timer(UINT_PTR id, UINT delay_ms);
  void read_known_folders();
  void load_icons();
  void read_playlist_file(const std::wstring& file);
  void read_ev_items_file(const std::wstring& file);
  // The least time in ms a thumbnail must have taken to be stored: of archive members or of others.
  static int thumb_setting(bool archive);
  // The item's last-write time, the time its cached thumbnail is valid for (0 when unknown).
  int64_t thumb_time(path_t* path);
  // Encodes a packed 32-bit DIB (PNG when `png`) and stores it under `key` with type 0 and the item's
  // last-write time; a failure only leaves the cache as it was.
  void store_thumb(path_t* path, const wchar_t* key, const BITMAPINFOHEADER* dib, bool png);
  // A decoded picture made into a thumbnail; when `store` it is made at most 1024 wide (4 x that
  // high) and stored under `key` as JPEG.
  mmf_resource_t thumb_of_picture(path_t* path, const void* pixels, int pixel_size, const BITMAPINFO* info,
                                  int info_size, int width, int max_height, const wchar_t* key, bool store);
  // Archive members inside resolved paths (their archives' listings).
  bool resolve_archive_member(path_t& out);
  uint32_t get_member_attributes(path_t* path);
  // A copy of the target of the playlist entry a path names; false for a virtual folder.
  bool get_pl_entry_target(path_t* path, path_t& out);
  // Size, times and type of an archive member; false when its archive cannot be listed.
  bool get_member_info(path_t* path, file_info_t* out);
  // The children of a folder level inside an archive.
  bool get_children_archive(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool expand_level(path_t* path, cache_entry_t** cache, file_info_entry_t** listing, std::string* container,
                    std::wstring* member, bool as_folder, int depth);
  // What an extracted nested archive is as a member of the archive that holds it.
  uint32_t get_nested_archive_attributes(path_t* path);
  void release_archive_infos();
  bool get_children_search(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool get_children_playlist(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  bool get_children_link(path_t* folder, std::vector<gc_result_t*>* out, int record_size, bool folders_only);
  // The common steps of every edit: `build` makes the command under the lock (null refuses the
  // edit); `flush` tells the views of the queued changes after the panes are refreshed.
  bool perform_pl_cmd(const std::function<pl_cmd_t*()>& build, bool flush);
};

}  // namespace g_t
