// Stand-in of the main program's file system side: builds the file system from its per-user folder,
// edits the playlist tree and the saved searches as a user would, sends both through the saver, and
// ends once the saver has written them. Exit code 0 when everything was sent, 1 otherwise.
// With the argument "resolve_locked" it resolves a path while holding the file system's lock instead,
// which must end the process through the fatal check that guards waits for pool threads. With
// "save_link <folder>" it assigns the folder to a playlist node with the shortcut "<folder>\link.lnk"
// as its listed entry, serialises the playlist and exits 0 when the entry was kept, 2 when it was not.
#include <string>
#include <vector>

#include <windows.h>

#include <cwchar>

#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace {

g_t::pl_item_t* add(g_t::pl_item_t* parent, g_t::pl_item_t* node) {
  parent->add_child(node);
  g_t::filesys_t::update_pl_item_unique_path_name(node);
  return node;
}

g_t::pl_item_t* folder(const wchar_t* name) {
  auto* node = new g_t::pl_item_t();
  node->name.assign(name);
  return node;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR cmd_line, int) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  if (wcscmp(cmd_line, L"resolve_locked") == 0) {
    g_t::path_t path;
    g_t::lock_t l(fs->cs);
    fs->make_path(path, L"C:\\windows");
    return 0;
  }
  if (wcsncmp(cmd_line, L"save_link ", 10) == 0) {
    const std::wstring dir = cmd_line + 10;
    ::OleInitialize(nullptr);
    fs->init_playlist();
    auto* assigned = new g_t::pl_item_t();
    auto* entry = new g_t::pl_item_t();
    if (!fs->make_path(assigned->path, dir.c_str()) || !fs->make_path_fast(entry->path, (dir + L"\\link.lnk").c_str()) ||
        !(entry->path.attributes & g_t::ATTR_LINK_PENDING))
      return 1;
    {
      g_t::lock_t l(fs->cs);
      assigned->is_path_assign = 1;
      assigned->name = assigned->path.disp_name;
      add(fs->pl_root, assigned);
      entry->is_path_assign = 1;
      entry->name = entry->path.disp_name;
      entry->play_mode = g_t::pl_play_skip;  // as its folder's listing gives a shortcut
      add(assigned, entry);
    }
    g_t::byte_vector_t out;
    fs->serialize_playlist(out);
    const std::wstring name = L"link.lnk";
    const std::string wide(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    return std::string(out.begin(), out.end()).find(wide) != std::string::npos ? 0 : 2;
  }
  fs->init_playlist();
  auto* windows = new g_t::pl_item_t();
  if (!fs->make_path(windows->path, L"C:\\windows")) {
    windows->release();
    return 1;
  }
  {
    g_t::lock_t l(fs->cs);
    g_t::pl_item_t* mine = add(fs->pl_root, folder(L"mine"));
    windows->is_path_assign = 1;
    windows->name = windows->path.disp_name;
    windows->play_mode = g_t::pl_play_repeat;
    add(mine, windows);
    g_t::pl_item_t* sub = add(mine, folder(L"日本語のフォルダ"));
    sub->is_pin = 1;
    sub->is_shuffle = 1;
    windows->set_current(77);
    fs->ev_items.push_back(L"abc");
    fs->ev_items.push_back(L"日本語 検索");
  }
  DWORD saver = 0;
  bool sent = false;
  {
    g_t::saver_t::options_t options = g_t::saver_t::default_options();
    options.start_thread = false;
    g_t::saver_t link(options);
    g_t::filesys_t::install_saver_sources(link);
    if (!link.reset()) return 1;
    saver = link.saver_process_id();
    link.set_playlist_dirty();
    link.set_dirty(g_t::saver_everything);
    link.save();
    sent = !link.is_dirty(g_t::saver_playlist) && !link.is_dirty(g_t::saver_everything);
  }  // the pipe ends: the saver writes and exits
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, saver);
  if (process) {
    ::WaitForSingleObject(process, 20000);
    ::CloseHandle(process);
  }
  return sent ? 0 : 1;
}
