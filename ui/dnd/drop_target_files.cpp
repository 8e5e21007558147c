// What a drop writes into a folder: virtual files copied from their streams, and shortcuts with free
// names. UI thread.
#include <windows.h>
#include <shlwapi.h>
#include <shlobj.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "ui/dnd/drop_target.h"
#include "ui/widgets/pane_host.h"

namespace g_t {

namespace {

// Fills a folder from a drop in one of two ways. write_virtual_files walks the descriptor block of
// the source, has make_unique_file turn each foreign name into a path below the folder and open
// it, and lets copy_stream fill the file. make_shortcuts chooses by the dropped format where names
// and targets come from, then points one shell link at each target in turn and saves it under a
// name from make_link_name. The member created_names ties the files of one drop together: it tells
// folders made by this drop from those that were there before.
constexpr size_t descriptor_header = sizeof(UINT);

// The limit of 128 comes first so that wide spaces such as U+3000 are not trimmed and stay part of
// a name.
bool is_ascii_space(wchar_t c) { return c < 128 && std::iswspace(c); }

// The first call returns the size with the terminator, the second the length without it, so the
// last resize cuts the terminator off. The result is empty when the system cannot resolve the
// path.
std::wstring full_path(const std::wstring& path) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (!n) return {};
  std::wstring out(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  out.resize(n);
  return out;
}

// Copies the whole stream into the file through `buffer`; false on a failed read or write.
bool copy_stream(IStream* stream, HANDLE file, BYTE* buffer, DWORD size) {
  for (;;) {
    ULONG read = 0;
    HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return false;
    // A short read is no end: a stream may hand out less than asked, only 0 bytes end it.
    if (read == 0) return true;
    DWORD written = 0;
    // A write that takes fewer bytes than were read counts as a failure, so the caller drops the
    // file.
    if (!::WriteFile(file, buffer, read, &written, nullptr) || written != read) return false;
  }
}

}  // namespace

// Removes the characters that Windows forbids in file names, then trims ASCII spaces at both ends:
// " a:b?.txt " becomes "ab.txt". The result can be empty, so callers need a fallback name.
std::wstring clean_file_name(const wchar_t* name) {
  std::wstring out;
  for (const wchar_t* p = name; *p; ++p)
    if (!::wcschr(L"\\/:*?\"<>|", *p)) out += *p;
  size_t begin = 0, end = out.size();
  while (begin < end && is_ascii_space(out[begin])) ++begin;
  while (end > begin && is_ascii_space(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

// Splits a foreign name at both kinds of slash. A rooted name or one with a colon, which could
// select a drive or a stream, yields no parts at all. Parts of only dots and spaces vanish, so
// "a\..\b.txt" gives "a" and "b.txt" and cannot climb out of the folder.
std::vector<std::wstring> safe_relative_components(const wchar_t* name) {
  if (!name || !*name || name[0] == L'\\' || name[0] == L'/' || ::wcschr(name, L':')) return {};
  std::vector<std::wstring> parts;
  std::wstring part;
  for (const wchar_t* p = name;; ++p) {
    if (*p && *p != L'\\' && *p != L'/') {
      part += *p;
      continue;
    }
    // The system drops trailing dots and spaces: a part of only those would name the folder above.
    if (part.find_first_not_of(L". ") != std::wstring::npos) parts.push_back(part);
    part.clear();
    // The terminator is handled as a separator first, so the last part is stored before the loop
    // ends.
    if (!*p) break;
  }
  return parts;
}

// Only the first component is numbered, since it decides where the whole tree goes. If "docs"
// already exists, "docs\a.txt" goes to "docs[1]\a.txt" and created_names keeps "docs[1]". For
// "docs\b.txt" the loop passes the foreign "docs" again, finds "docs[1]" to be its own and joins
// it. On success the caller owns the handle, and *file holds the full path for a later delete.
HANDLE drop_target_t::make_unique_file(const std::wstring& folder, const wchar_t* name, std::wstring* file) {
  std::vector<std::wstring> parts = safe_relative_components(name);
  if (parts.empty()) return INVALID_HANDLE_VALUE;
  std::wstring first = parts[0];
  std::wstring ext = ::PathFindExtensionW(first.c_str());
  std::wstring stem = first.substr(0, first.size() - ext.size());
  std::wstring candidate = folder + L"\\" + first;
  for (int n = 1;; ++n) {
    bool ours = false;
    // The comparison ignores case, as the file system normally does; otherwise "Docs" and "docs"
    // from one drop would end up in two folders.
    for (const std::wstring& made : created_names) ours = ours || ::_wcsicmp(made.c_str(), candidate.c_str()) == 0;
    if (ours || !::PathFileExistsW(candidate.c_str())) {
      if (!ours) created_names.push_back(candidate);
      break;
    }
    wchar_t numbered[MAX_PATH * 2] = {};
    ::_snwprintf(numbered, MAX_PATH * 2 - 1, L"%s[%d]%s", stem.c_str(), n, ext.c_str());
    candidate = folder + L"\\" + numbered;
  }
  std::wstring path = candidate;
  for (size_t i = 1; i < parts.size(); ++i) path += L"\\" + parts[i];
  // Whatever the name held, the file lies below the folder.
  std::wstring resolved = full_path(path), base = full_path(folder) + L"\\";
  // The base ends with a backslash, so a sibling such as "C:\out2" does not pass for something
  // inside "C:\out". An unresolved path is empty and fails the length test.
  if (resolved.size() <= base.size() || ::_wcsnicmp(resolved.c_str(), base.c_str(), base.size()) != 0)
    return INVALID_HANDLE_VALUE;
  std::wstring parent = resolved.substr(0, resolved.rfind(L'\\'));
  ::SHCreateDirectory(mw->get_handle(), parent.c_str());
  *file = resolved;
  // CREATE_NEW refuses a file that already exists, so a second descriptor with the same full name
  // fails here instead of overwriting the first.
  return ::CreateFileW(resolved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Tests names on the disk alone: "report.pdf" without its extension gives "report.lnk", then
// "report[1].lnk" if that is taken. A caller must therefore save each link before it asks for the
// next name, or two links could get the same one.
std::wstring drop_target_t::make_link_name(const std::wstring& folder, const wchar_t* name, bool without_extension) {
  std::wstring base = name;
  // PathFindExtensionW points at the terminator when there is no extension, so the distance is
  // then the full length and nothing is cut.
  if (without_extension) base.resize(static_cast<size_t>(::PathFindExtensionW(name) - name));
  if (base.size() > 511) base.resize(511);
  std::wstring result = folder + L"\\" + base + L".lnk";
  for (int n = 1; ::PathFileExistsW(result.c_str()); ++n)
    result = folder + L"\\" + base + L"[" + std::to_wstring(n) + L"].lnk";
  return result;
}

void drop_target_t::write_virtual_files(const std::wstring& folder) {
  // Names from an earlier drop must count as foreign now, or new files would be mixed into that
  // drop's folders.
  created_names.clear();
  std::unique_ptr<BYTE[]> buffer(new BYTE[transfer_size]);
  FORMATETC f = {cf_file_group_descriptor, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (!data_object || FAILED(data_object->GetData(&f, &medium))) return;
  const BYTE* block = medium.tymed == TYMED_HGLOBAL && medium.hGlobal
                          ? static_cast<const BYTE*>(::GlobalLock(medium.hGlobal))
                          : nullptr;
  size_t size = block ? ::GlobalSize(medium.hGlobal) : 0;
  // Only the descriptors that the block really holds are read.
  UINT count = size >= descriptor_header ? *reinterpret_cast<const UINT*>(block) : 0;
  size_t room = size >= descriptor_header ? (size - descriptor_header) / sizeof(FILEDESCRIPTORW) : 0;
  // The count is the source's claim, the block size is the fact. A block of 1188 bytes has room
  // for (1188 - 4) / 592 = 2 descriptors, so a count of 5 is lowered to 2.
  if (count > room) count = static_cast<UINT>(room);
  for (UINT i = 0; i < count; ++i) {
    FILEDESCRIPTORW d;
    ::memcpy(&d, block + descriptor_header + sizeof(FILEDESCRIPTORW) * i, sizeof d);
    // The source may fill the whole array without a terminator, and the name is read as a C string
    // below.
    d.cFileName[MAX_PATH - 1] = L'\0';
    // Folders arise from the names of the files inside them, so a folder entry without files
    // leaves nothing behind.
    if ((d.dwFlags & FD_ATTRIBUTES) && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring file;
    HANDLE out = make_unique_file(folder, d.cFileName, &file);
    // A name that is refused or cannot be created ends the whole drop; files already written stay.
    if (out == INVALID_HANDLE_VALUE) break;
    // lindex is the position in the descriptor block, so i has to count the skipped folder entries
    // too.
    FORMATETC contents = {cf_file_contents, nullptr, DVASPECT_CONTENT, static_cast<LONG>(i), TYMED_ISTREAM};
    STGMEDIUM stream = {};
    bool ok = SUCCEEDED(data_object->GetData(&contents, &stream));
    if (ok) {
      ok = stream.tymed == TYMED_ISTREAM && stream.pstm &&
           copy_stream(stream.pstm, out, buffer.get(), transfer_size);
      ::ReleaseStgMedium(&stream);
    }
    ::CloseHandle(out);
    // The handle has to be closed by this point: the file was opened without sharing, and
    // DeleteFileW would fail while it is open.
    if (!ok) {
      // A file cut short would pass for the whole one.
      ::DeleteFileW(file.c_str());
      break;
    }
  }
  if (block) ::GlobalUnlock(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
}

// The caller's link object is reused for every shortcut, so each branch must set the new target
// before save writes the file.
void drop_target_t::make_shortcuts(const std::wstring& folder, IShellLinkW* link) {
  com_ptr_t<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())) || !file) return;
  auto save = [&](const std::wstring& name) { file->Save(name.c_str(), TRUE); };
  filesys_t* fs = filesys_t::inst();
  if (format == CF_HDROP) {
    for (const std::wstring& p : drop_paths) {
      std::wstring name = make_link_name(folder, filesys_t::get_filename(p.c_str()).c_str(), true);
      link->SetPath(p.c_str());
      save(name);
    }
  } else if (format == cf_file_group_descriptor && drop_virtual_data_object) {
    FORMATETC f = {cf_file_group_descriptor, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    // Only the success of the request matters here; the names are taken from the object itself, so
    // the block is released unread.
    if (FAILED(data_object->GetData(&f, &medium))) return;
    ::ReleaseStgMedium(&medium);
    virtual_data_object_t* object = drop_virtual_data_object.get();
    std::vector<std::wstring> linked;
    for (size_t i = 0; i < object->files.size(); ++i) {
      path_t* item = object->files[i];
      size_t offset = static_cast<size_t>(object->name_offsets[i]);
      std::wstring rel = offset <= item->path.size() ? std::wstring(item->path.c_str() + offset) : std::wstring();
      std::wstring uniq = fs->get_unique_path(item);
      std::vector<std::wstring> rel_parts = filesys_t::parse_path(rel.c_str());
      std::vector<std::wstring> uniq_parts = filesys_t::parse_path(uniq.c_str());
      // The parts are subtracted as unsigned numbers below, so a unique path shorter than the
      // relative one must not get that far.
      if (rel_parts.empty() || uniq_parts.empty() || uniq_parts.size() < rel_parts.size()) continue;
      bool done = false;
      // Many members can share one top folder; only the first of them makes a shortcut, to the
      // folder itself.
      for (const std::wstring& l : linked) done = done || ::_wcsicmp(l.c_str(), rel_parts[0].c_str()) == 0;
      if (done) continue;
      std::wstring name = make_link_name(folder, rel_parts[0].c_str(), true);
      std::wstring target;
      // Drops all but the first relative part. With unique parts "C:", "x.zip", "docs", "a.txt"
      // and relative parts "docs", "a.txt", 4 - 2 + 1 = 3 parts remain: "C:\x.zip\docs".
      for (size_t k = 0; k < uniq_parts.size() - rel_parts.size() + 1; ++k) {
        if (k) target += L'\\';
        target += uniq_parts[k];
      }
      if (target.empty()) continue;
      link->SetPath(target.c_str());
      link->SetDescription(target.c_str());
      save(name);
      linked.push_back(rel_parts[0]);
    }
  } else if (format == cf_file_group_descriptor) {
    IShellFolder* desktop = filesys_t::tls_t::inst()->desktop.get();
    for (idlist_ptr_t& item : drop_idls) {
      STRRET ret = {};
      wchar_t display[512] = {};
      if (SUCCEEDED(desktop->GetDisplayNameOf(item.get(), SHGDN_INFOLDER, &ret)))
        ::StrRetToBufW(&ret, item.get(), display, 512);
      // Another program's name may hold anything; an item without one still gets a shortcut.
      std::wstring base = clean_file_name(display);
      if (base.empty()) base = L"shortcut";
      std::wstring name = make_link_name(folder, base.c_str(), true);
      // An item ID list can also name shell items that have no file system path.
      link->SetIDList(item.get());
      save(name);
    }
  } else if (drop_data_object && !drop_data_object->paths.empty() && drop_data_object->paths[0]->kind == 2) {
    for (path_t* search : drop_data_object->paths) {
      std::wstring base = clean_file_name(search->disp_name.c_str());
      if (base.empty()) base = L"everything";
      // The extension stays because a dot in a search text is no file extension: "*.txt" is
      // cleaned to ".txt", and cutting that would leave an empty name.
      std::wstring name = make_link_name(folder, base.c_str(), false);
      link->SetPath(search->path.c_str());
      link->SetDescription(search->path.c_str());
      save(name);
    }
  }
}

}  // namespace g_t
