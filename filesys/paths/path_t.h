// The address of every item the file system shows (shell and file items, archive members, playlist
// nodes, the "<Everything>" root, saved searches and their results). Plain values owned by one
// thread at a time; the node's counts change atomically, and the parts that read the playlist tree
// take the file system's lock.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

#include "core/base/bytes.h"
#include "core/base/idlist.h"
#include "core/base/path_wstring.h"

namespace g_t {

struct pl_item_t;

// Bits of `attributes` of our own, beside the shell's SFGAO values.
constexpr uint32_t ATTR_SEVEN_ZIP = 0x80;      // an archive member listed with the method "7zip_s"
constexpr uint32_t ATTR_MUPDF = 0x200;         // an archive member listed with the method "MuPDF"
constexpr uint32_t ATTR_LINK_PENDING = 0x400;  // a shell link whose target was not examined yet
constexpr uint32_t ATTR_PARTIAL = 0x800;       // only the attributes of a fast parse are known

struct path_t {
  path_t() = default;
  path_t(const path_t& o);
  path_t(path_t&& o) noexcept;
  // Copies the item; the target takes a reference of its own to the node and never an open count.
  path_t& operator=(const path_t& o);
  // Takes over the source's node reference and open count.
  path_t& operator=(path_t&& o) noexcept;
  ~path_t();

  // The record embedded in "playlist.bin" and the viewer's state files.
  void serialize(byte_vector_t& out) const;
  // Reads one record into this new path; false when the record runs past the end of the input or
  // its identifier list is damaged (the input is then unusable from here on).
  bool deserialize(byte_reader_t& in, std::wstring& scratch);

  // Makes `idl` of a search result.
  void everything_parse();
  // Examines a pending shell link.
  void resolve_link();
  bool is_filesystem();
  // The cached file-system path text (empty when the item has none).
  const wchar_t* get_fs_path();
  // The identifier list of the item, or of a playlist node's target; null when there is none.
  const ITEMIDLIST* get_idl();
  // Whether both items lie in the same folder.
  bool is_same_idl(path_t& other);
  bool is_archive_member();
  // The full attribute bits, fetched once when only a fast parse's are known.
  uint32_t get_attributes();
  bool is_folder();

  uint32_t container_len = 0;  // archive path length + 1 for an archive or its members, else 0
  idlist_buffer_t idl;         // absolute identifier list; empty for pseudo items
  uint8_t is_pl_item = 0;      // the path names the playlist node `pl_item`
  int32_t kind = 0;            // 0 item, 1 "<Everything>", 2 saved search, n >= 3 result (n components)
  uint32_t reserved = 0;       // kept in the record only
  uint8_t fs_path_done = 0;
  uint32_t attributes = 0;     // SFGAO bits and the ATTR_ bits above
  pl_item_t* pl_item = nullptr;  // counted reference when is_pl_item is set
  uint8_t holds_open_count = 0;  // this path holds one of the node's open counts
  uint8_t is_fs = 0;
  uint8_t is_fs_done = 0;
  path_wstring_t path;       // the path text
  path_wstring_t disp_name;  // the item's display name
  path_wstring_t fs_path;    // cached by get_fs_path

 private:
  void drop_node();
  void copy_fields(const path_t& o);
};

}  // namespace g_t
