// The two status-bar texts of the file-list view: the selection and the number of items. UI thread,
// under the view lock.
#include <cwchar>

#include "core/base/cs.h"
#include "panes/filelist/view/file_format.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

const wchar_t selected_key[] = L"個のアイテムを選択";
const wchar_t count_key[] = L"%d 個のアイテム";

// A folder listed as such: an archive file counts as a file, a folder inside an archive as a folder.
bool counts_as_folder(path_t& p) { return p.is_folder() && (p.container_len == 0 || p.is_archive_member()); }

}  // namespace

void filelist_view_t::update_statusbar() {
  if (!flw || !flw->statusbar) return;
  lock_t hold(lock);
  const language_t* texts = language_t::inst();
  const wchar_t* selected_text = texts->get_text(selected_key);
  wchar_t first[256] = {}, size_text[100] = {};
  const int n = static_cast<int>(items.size());
  if (select_first == -1 || select_last == -1) {
    if (focus_index >= 0 && focus_index < n && items[focus_index]->selected) {
      item_t* it = items[focus_index];
      if (counts_as_folder(it->path)) {
        ::swprintf(first, 256, L"%d %ls", 1, selected_text);
      } else {
        if (it->info_done) format_file_size(size_text, 100, static_cast<int64_t>(it->size));
        ::swprintf(first, 256, L"%d %ls %ls", 1, selected_text, it->info_done ? size_text : L"...");
      }
    }
  } else {
    int count = 0;
    bool any_folder = false, all_info = true;
    int64_t total = 0;
    for (int i = std::max(0, select_first); i <= select_last && i < n; ++i) {
      item_t* it = items[i];
      if (!it->selected) continue;
      ++count;
      any_folder = any_folder || counts_as_folder(it->path);
      if (it->info_done) total += static_cast<int64_t>(it->size);
      else all_info = false;
    }
    if (count > 0 || selecting) {
      if (any_folder) {
        ::swprintf(first, 256, L"%d %ls", count, selected_text);
      } else {
        format_file_size(size_text, 100, total);
        ::swprintf(first, 256, all_info ? L"%d %ls %ls" : L"%d %ls %ls%ls", count, selected_text, size_text, L"...");
      }
    }
  }
  wchar_t second[256];
  ::swprintf(second, 256, texts->get_int_format(count_key), n);
  // A long translation is cut, and still ends.
  first[255] = second[255] = L'\0';
  auto& panes = flw->statusbar->panes;
  if (panes.size() < 2) panes.resize(2);
  panes[0].text = first;
  panes[1].text = second;
  ::InvalidateRect(flw->statusbar->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
