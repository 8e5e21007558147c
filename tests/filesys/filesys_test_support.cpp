// Helpers of the file system's tests.
#include "tests/filesys/filesys_test_support.h"

#include <shellapi.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <cwchar>

#include "core/base/app_name.h"
#include "filesys/filesys_t.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// Builds and reads back the data that the file system tests compare. Nodes are filled in by hand
// and a tree is flattened to text lines, so two trees can be compared as vectors of strings. The
// shell helpers ask Windows for folder paths and display names at run time, so expected texts
// follow the machine's language and layout.
byte_vector_t fixture(const wchar_t* name) {
  std::string bytes = read_file_bytes(get_module_dir() + L"fixtures\\" + name);
  return byte_vector_t(bytes.begin(), bytes.end());
}

// Fills the node without asking the shell, so text need not exist. The name is what follows the
// last backslash, "b.txt" for "C:\a\b.txt", or the whole text when there is none.
pl_item_t* add_entry(pl_item_t* parent, const wchar_t* text, uint32_t attributes) {
  auto* node = new pl_item_t();
  node->is_path_assign = 1;
  node->path.path.assign(text);
  const wchar_t* name = wcsrchr(text, L'\\');
  node->path.disp_name.assign(name ? name + 1 : text);
  node->path.attributes = attributes;
  node->name = node->path.disp_name;
  node->unique_name = node->path.disp_name;
  parent->add_child(node);
  return node;
}

namespace {

void dump(pl_item_t* node, int level, std::vector<std::wstring>& lines) {
  wchar_t marks[160];
  // A root keeps its current child in the saved_ fields, other nodes in the plain ones.
  swprintf(marks, 160, L" play %u sort %u shuffle %u/%d pin %u stale %u current '%ls' %u", node->play_mode,
           node->sort_mode, node->is_shuffle, node->shuffle_order, node->is_pin, node->is_stale,
           (node->is_root ? node->saved_current_name : node->current_name).c_str(),
           node->is_root ? node->saved_current_pos : node->current_pos);
  std::wstring line = std::wstring(2 * level, L' ') + node->name.c_str() + L" [" + node->unique_name.c_str() + L"]";
  if (node->is_path_assign) {
    wchar_t target[64];
    // Prints idl 0 only when there is no ID list; a list of size 0 prints 2.
    swprintf(target, 64, L"' kind %d attr %x idl %u", node->path.kind, node->path.attributes,
             node->path.idl.ptr ? node->path.idl.size + 2 : 0);
    line += L" -> '" + std::wstring(node->path.path.c_str()) + target;
  }
  lines.push_back(line + marks);
  for (pl_item_t* child : *node)
    if (!child->is_placeholder) dump(child, level + 1, lines);
}

}  // namespace

std::vector<std::wstring> dump_tree(pl_item_t* node) {
  std::vector<std::wstring> lines;
  dump(node, 0, lines);
  return lines;
}

bool playlist_is_readable(const byte_vector_t& bytes) {
  pl_item_t* root = filesys_t::read_playlist(bytes.data(), bytes.size());
  // The tree is released before returning; the return line only compares the pointer and does not
  // touch the node.
  if (root) root->release();
  return root != nullptr;
}

std::wstring known_folder_path(const GUID& id) {
  wchar_t* text = nullptr;
  std::wstring out;
  // The text is freed below on failure too; CoTaskMemFree accepts null.
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &text)) && text) out = text;
  ::CoTaskMemFree(text);
  return out;
}

namespace {

std::wstring shown_name(const std::wstring& fs_path) {
  SHFILEINFOW info = {};
  ::SHGetFileInfoW(fs_path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
  return info.szDisplayName;
}

}  // namespace

std::wstring shell_display_path(const std::wstring& fs_path) {
  ITEMIDLIST* computer = nullptr;
  ::SHGetKnownFolderIDList(FOLDERID_ComputerFolder, 0, nullptr, &computer);
  SHFILEINFOW info = {};
  ::SHGetFileInfoW(reinterpret_cast<const wchar_t*>(computer), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
  ::CoTaskMemFree(computer);
  std::wstring out = info.szDisplayName;
  std::wstring so_far = fs_path.substr(0, 3);  // "C:\"
  out += L"\\" + shown_name(so_far);
  // For "C:\a\b.txt", so_far grows from "C:\" to "C:\a" and then "C:\a\b.txt", adding one name per
  // round. Empty names from doubled backslashes are skipped.
  for (size_t at = 3; at < fs_path.size();) {
    size_t end = fs_path.find(L'\\', at);
    if (end == std::wstring::npos) end = fs_path.size();
    if (end > at) {
      std::wstring name = fs_path.substr(at, end - at);
      so_far += (so_far.back() == L'\\' ? L"" : L"\\") + name;
      bool folder = ::GetFileAttributesW(so_far.c_str()) & FILE_ATTRIBUTE_DIRECTORY;
      // A file keeps its name as written, because the shell's display name may hide the extension.
      out += L"\\" + (folder ? shown_name(so_far) : name);
    }
    at = end + 1;
  }
  return out;
}

}  // namespace g_t::test
