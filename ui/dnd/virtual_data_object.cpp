// The virtual-file data object of archive members: descriptors, contents streams and the extracted
// files. UI thread.
#include "ui/dnd/virtual_data_object.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "filesys/filesys_t.h"
#include "filesys/archives/member_copy.h"
#include "filesys/paths/path_t.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Offers a set of files to drop targets in two forms: descriptors with a content stream per file,
// or a CF_HDROP list of real files on disk. add_file fills files and name_offsets in step, and the
// index into them is also the lindex by which a target asks for contents. GetData sends each
// request to the method for its format. Once descriptors or contents have been requested,
// hdrop_allowed is cleared and CF_HDROP is refused.
static_assert(sizeof(FILEDESCRIPTORW) == 592, "the descriptor record is 592 bytes");
// The UINT count stands before the first descriptor, so record i starts at 4 + 592 * i.
constexpr size_t descriptor_header = 4;

// An lindex of -1 means the data as a whole, not one numbered piece.
FORMATETC format_of(CLIPFORMAT format, DWORD tymed) { return {format, nullptr, DVASPECT_CONTENT, -1, tymed}; }

}  // namespace

virtual_data_object_t::virtual_data_object_t()
    : cf_file_group_descriptor(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW))),
      cf_file_contents(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILECONTENTS))) {
  formats.push_back(format_of(cf_file_group_descriptor, TYMED_HGLOBAL));
  formats.push_back(format_of(cf_file_contents, TYMED_ISTREAM));
  formats.push_back(format_of(CF_HDROP, TYMED_HGLOBAL));
  is_async = true;
}

// The paths are copies made by add_file and belong to this object.
virtual_data_object_t::~virtual_data_object_t() {
  for (path_t* file : files) delete file;
}

HRESULT virtual_data_object_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // Hands out the class pointer itself, so code in the same process can read files and
  // name_offsets directly.
  if (riid == IID_virtual_data_object) {
    *out = this;
    AddRef();
    return S_OK;
  }
  return data_object_base_t::QueryInterface(riid, out);
}

// Folders are replaced by the files below them, and an empty folder adds nothing. The offset is
// passed down unchanged so names keep their place in the tree: offset 9 in "C:\a.zip\docs\b.txt"
// gives "docs\b.txt".
void virtual_data_object_t::add_file(path_t* path, int name_offset) {
  if (path->is_folder()) {
    std::vector<filesys_t::gc_result_t*> children;
    if (filesys_t::inst()->get_children(path, &children, sizeof(filesys_t::gc_result_t), false))
      for (filesys_t::gc_result_t* child : children) add_file(&child->path, name_offset);
    filesys_t::gc_result_t::free_all(children);
    return;
  }
  // A copy is needed because the children, whose paths arrive here in the recursion, are freed
  // after the loop.
  files.push_back(new path_t(*path));
  name_offsets.push_back(name_offset);
}

std::wstring virtual_data_object_t::descriptor_name(int index) const {
  const wchar_t* text = files[index]->path.c_str();
  size_t length = files[index]->path.size();
  size_t offset = static_cast<size_t>(name_offsets[index]);
  std::wstring name = offset <= length ? std::wstring(text + offset) : std::wstring();
  // cFileName holds 259 characters and a terminator. A longer name is replaced by one built from
  // the index, such as "file 7.txt", which keeps the extension but loses the folders.
  if (name.size() < MAX_PATH) return name;
  wchar_t short_name[MAX_PATH] = {};
  ::_snwprintf(short_name, MAX_PATH - 1, L"file %d%s", index, ::PathFindExtensionW(name.c_str()));
  return short_name;
}

HRESULT virtual_data_object_t::GetData(FORMATETC* format, STGMEDIUM* medium) {
  return com_call_for_loop([&]() -> HRESULT {
    if (!format || !medium) return E_INVALIDARG;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (format->cfFormat == cf_file_group_descriptor) return get_descriptors(medium);
    if (format->cfFormat == cf_file_contents) return get_contents(format->lindex, medium);
    if (format->cfFormat == CF_HDROP && hdrop_allowed) return get_hdrop(medium);
    return DV_E_FORMATETC;
  });
}

HRESULT virtual_data_object_t::get_descriptors(STGMEDIUM* medium) {
  // Three files need 4 + 592 * 3 = 1780 bytes.
  size_t bytes = descriptor_header + sizeof(FILEDESCRIPTORW) * files.size();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return E_OUTOFMEMORY;
  BYTE* p = static_cast<BYTE*>(::GlobalLock(block));
  *reinterpret_cast<UINT*>(p) = static_cast<UINT>(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    FILEDESCRIPTORW d = {};
    d.dwFlags = FD_UNICODE | FD_PROGRESSUI;
    std::wstring name = descriptor_name(static_cast<int>(i));
    ::wcsncpy(d.cFileName, name.c_str(), MAX_PATH - 1);
    ::memcpy(p + descriptor_header + sizeof(FILEDESCRIPTORW) * i, &d, sizeof d);
  }
  ::GlobalUnlock(block);
  hdrop_allowed = false;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  // With no release object set, the receiver's ReleaseStgMedium frees the block itself.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT virtual_data_object_t::get_contents(LONG index, STGMEDIUM* medium) {
  hdrop_allowed = false;
  // A target must ask for one file at a time, so an lindex of -1 fails here.
  if (index < 0 || index >= static_cast<LONG>(files.size())) return E_FAIL;
  int size = 0;
  void* data = filesys_t::inst()->get_file_data(files[index], &size);
  if (!data) return E_FAIL;
  IStream* stream = ::SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  // SHCreateMemStream has copied the bytes, so the buffer can go whether or not a stream was made.
  std::free(data);
  if (!stream) return E_FAIL;
  medium->tymed = TYMED_ISTREAM;
  medium->pstm = stream;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT virtual_data_object_t::get_hdrop(STGMEDIUM* medium) {
  async_count_dec();
  filesys_t* fs = filesys_t::inst();
  std::wstring list;
  for (path_t* file : files) {
    std::wstring real = file->is_archive_member() ? extracted_member_copy(fs, file) : fs->get_real_path(file);
    // An empty entry would look like the end of the list and hide the files after it.
    if (real.empty()) continue;
    list += real;
    list += L'\0';
  }
  // Each name has its own terminator and one more closes the list: "a" and "b" become a, 0, b, 0,
  // 0.
  list += L'\0';
  size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // With GMEM_FIXED the handle is the pointer, so the block is filled without locking.
  HGLOBAL block = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (!block) return E_OUTOFMEMORY;
  DROPFILES* drop = static_cast<DROPFILES*>(block);
  // pFiles is the distance in bytes from the start of the block to the first name, which follows
  // the header directly.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  ::memcpy(drop + 1, list.data(), list.size() * sizeof(wchar_t));
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

}  // namespace g_t
