// The file system's playlist tree: the default tree and unique names under a parent. UI thread, under
// the file system's lock.
#include <windows.h>
#include <knownfolders.h>

#include <cwchar>
#include <vector>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

pl_item_t* new_folder(const wchar_t* name) {
  auto* node = new pl_item_t();
  node->name.assign(name);
  node->unique_name.assign(name);
  return node;
}

pl_item_t* new_assigned(path_t& target) {
  auto* node = new pl_item_t();
  node->is_path_assign = 1;
  node->path = target;
  node->name = target.disp_name;
  node->unique_name = target.disp_name;
  return node;
}

// The file-system path of a known folder; empty when it has none.
std::wstring known_path(const KNOWNFOLDERID& id) {
  wchar_t* text = nullptr;
  std::wstring out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &text)) && text) out = text;
  ::CoTaskMemFree(text);
  return out;
}

}  // namespace

void filesys_t::init_playlist() {
  {
    lock_t l(cs);
    if (pl_root) return;
  }
  // The targets are resolved before the tree is locked: resolving waits for pool threads.
  std::vector<path_t> targets;
  std::wstring videos = known_path(FOLDERID_Videos);
  for (const std::wstring& text : {std::wstring(L"C:\\"), known_path(FOLDERID_Music), videos}) {
    path_t target;
    if (!text.empty() && make_path(target, text.c_str())) targets.push_back(std::move(target));
  }
  path_t search;
  if (!videos.empty() && make_path(search, L"<Everything>\\.mp3")) targets.push_back(std::move(search));

  lock_t l(cs);
  if (pl_root) return;
  pl_root = new pl_item_t(true);
  pl_root->name.assign(L"<Playlist>");
  pl_root->unique_name.assign(L"<Playlist>");
  pl_item_t* sample = new_folder(L"sample");
  pl_root->add_child(sample);
  for (path_t& target : targets) sample->add_child(new_assigned(target));
}

void filesys_t::update_pl_item_unique_path_name(pl_item_t* node) {
  lock_t l(cs_t::inst());
  set_unique_name(node, (node->is_path_assign ? node->path.disp_name : node->name).c_str());
}

void filesys_t::set_unique_name(pl_item_t* node, const wchar_t* base_text) {
  lock_t l(cs_t::inst());
  const std::wstring base(base_text);
  if (!node->parent) {
    node->unique_name.assign(base.c_str(), base.size());
    return;
  }
  auto is_taken = [&](const wchar_t* candidate) {
    for (pl_item_t* sibling : *node->parent)
      if (sibling != node && !sibling->is_placeholder && _wcsicmp(sibling->unique_name.c_str(), candidate) == 0)
        return true;
    return false;
  };
  std::wstring candidate = base;
  for (int n = 2; is_taken(candidate.c_str()); ++n) candidate = base + L"<" + std::to_wstring(n) + L">";
  node->unique_name.assign(candidate.c_str(), candidate.size());
}

}  // namespace g_t
