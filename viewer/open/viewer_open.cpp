// The image viewer's view: showing a path. The listing runs on a pool thread and builds the new page
// list aside; the UI fiber takes it over in one step, so a failed or cancelled opening leaves the view
// as it was. UI thread, except where marked.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <string>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "viewer/open/file_list_link.h"
#include "viewer/open/viewer_open_steps.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

DWORD viewer_deadline() {
  const int seconds = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.viewer_timeout; });
  return ::timeGetTime() + static_cast<DWORD>(seconds) * 1000;
}

bool is_deadline_or_cancel(DWORD deadline) {
  if (static_cast<int32_t>(::timeGetTime() - deadline) > 0) return true;
  return is_cancel_a_wait();
}

viewer_view_t::set_path_result_t::~set_path_result_t() {
  for (item_t* item : items) item->release();
}

std::wstring viewer_view_t::memory_key(const path_t& path) {
  std::wstring text = path.path.c_str();
  if (path.kind <= 1) return text;
  // "<Everything>\query\rest": the query goes, so every search reaching a folder shares its entry.
  const size_t first = text.find(L'\\');
  if (first == std::wstring::npos) return text;
  const size_t second = text.find(L'\\', first + 1);
  if (second == std::wstring::npos) return text.substr(0, first);
  return text.substr(0, first) + text.substr(second);
}

int viewer_view_t::last_page_index() const {
  const int n = static_cast<int>(items.size());
  const bool spread = vw->tool->get_page_mode() == page_mode_spread;
  return std::max(0, n - (spread ? 2 : 1));
}

namespace {

// A copy of the file list of the thread's main window, when it has one.
viewer_view_t::file_list_copy_t copy_file_list() {
  viewer_view_t::file_list_copy_t copy;
  file_list_link_t list;
  if (!file_list_link_t::current || !file_list_link_t::current(&list)) return copy;
  copy.valid = true;
  copy.folder = list.folder ? list.folder : L"";
  copy.sorted_by_column = list.sorted_by_column;
  if (list.item)
    for (int i = 0; i < list.count; ++i)
      if (const path_t* p = list.item(i)) copy.items.push_back(*p);
  return copy;
}

// The playlist change counter of a path that is a playlist entry; 0 for others. Takes the file
// system's lock.
int pl_stamp(const path_t& path) {
  if (!path.is_pl_item || !path.pl_item) return 0;
  lock_t l(filesys_t::inst()->cs);
  return static_cast<int>(path.pl_item->change_count);
}

}  // namespace

void viewer_view_t::set_path_async(path_t path, viewer_sp_mode_t mode, bool take_opened, path_t* focus,
                                   DWORD deadline) {
  const std::wstring new_text = path.path.c_str(), folder_text = folder.path.c_str();
  if (mode == 0 && !folder_text.empty() && is_path_prefix(new_text.c_str(), folder_text.c_str()) &&
      ::lstrcmpiW(new_text.c_str(), folder_text.c_str()) != 0) {
    // An ancestor of what is shown: the pictures stay, and the walk may roam the wider opened path.
    opened = path;
    pl_stamps[1] = pl_stamp(opened);
    vw->update_ui();
    vw->address_window->set_path_async(folder);
    vw->address_window->set_root_path(&opened);
    folder_steps[0] = folder_steps[1] = false;
    return;
  }
  if (deadline == 0) deadline = viewer_deadline();

  const file_list_copy_t file_list = copy_file_list();
  // The listing records where the view stood in the folder it leaves: taken here, where the page
  // list and the strip's options may be read.
  const cursor_position_t leaving = cursor_position();
  set_path_result_t result;
  bool found = false;
  a_wait([&] {
    found = set_path_main_async(&result, &path, mode, take_opened, focus, 0, deadline, path, file_list, leaving);
  });
  if (!found) failed_a_sync();

  // The address bar and the folder tree show the new folder side by side; either may fail alone.
  const path_t shown = result.folder;
  side_a_sync([this, shown] { vw->address_window->set_path_async(shown); });
  side_a_sync([this, shown] { vw->mw->follow_viewer_tree_async(&shown); });
  barrier();
  folder_steps[0] = folder_steps[1] = false;
  pending_turns = 0;
  folder = result.folder;
  pl_stamps[0] = pl_stamp(folder);
  opened = result.opened;
  pl_stamps[1] = pl_stamp(opened);
  vw->address_window->set_root_path(&opened);
  int start = 0;
  {
    lock_t l(lock);
    for (item_t* item : items) {
      if (item->texture) {
        item->texture->Release();
        item->texture = nullptr;
      }
      item->release();
    }
    items.swap(result.items);
    result.items.clear();
    spread_srv[0].reset();
    spread_srv[1].reset();
    const int n = static_cast<int>(items.size());
    undivided_count = n;
    vw->tool->trackbar->set_size(n);
    page = 0;
    if (result.start_kind == 0) {
      for (int i = 0; i < n; ++i)
        if (::lstrcmpiW(items[i]->path.path.c_str(), result.start_name.c_str()) == 0) {
          start = i;
          break;
        }
    } else {
      start = std::max(0, result.start_index);
    }
  }
  set_page(start, false, false);
  update_bookmark();
  vw->update_ui();
  if (rtv) {
    com_ptr_t<ID3D11Device> device;
    rtv->GetDevice(device.put());
    com_ptr_t<ID3D11DeviceContext> context;
    if (device) device->GetImmediateContext(context.put());
    const float black[4] = {0, 0, 0, 1};
    if (context) context->ClearRenderTargetView(rtv.get(), black);
  }
}

}  // namespace g_t
