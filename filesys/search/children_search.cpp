// Listings of the "<Everything>" root (the saved searches) and of a saved search (the search tool's
// results, converted in parallel, folders first). The listing thread and the conversion workers.
#include <windows.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "core/base/cs.h"
#include "core/threads/para.h"
#include "filesys/search/everything_list.h"
#include "filesys/search/everything_t.h"
#include "filesys/shell/gc_records.h"

namespace g_t {

namespace {

// Lists one of two levels, chosen by the folder's kind. Kind 1 turns the saved texts in ev_items
// into records under the lock; otherwise the second path component becomes a query_t and goes to
// the search tool. Workers then claim hits from a shared counter and fill one slot each, and
// gc_records_t hands the records to the caller's list. The tool's list must outlive the workers,
// since they read from it.
struct list_free_t {
  void operator()(EVERYTHING_IPC_LISTW* list) const { std::free(list); }
};

// The query as the tool takes it: "/" asks for whole-path matching (and becomes "\"), an ideographic
// space is a plain one, and a leading "?" makes the rest a regular expression.
struct query_t {
  // The characters are replaced before the leading mark is looked at, so "?a/b" becomes the
  // regular expression "a\b" with whole-path matching.
  explicit query_t(const std::wstring& saved) : text(saved) {
    for (wchar_t& c : text) {
      if (c == L'/') {
        c = L'\\';
        match_path = true;
      } else if (c == 0x3000) {
        c = L' ';
      }
    }
    if (!text.empty() && text[0] == L'?') {
      text.erase(0, 1);
      regex = true;
    }
  }
  std::wstring text;
  bool match_path = false;
  bool regex = false;
};

}  // namespace

EVERYTHING_IPC_LISTW* filesys_t::search_everything(const wchar_t* text, bool match_path, bool regex) {
  return everything_t::inst()->search(text, match_path, regex);
}

bool filesys_t::get_children_search(path_t* folder, std::vector<gc_result_t*>* out, int record_size,
                                    bool folders_only) {
  folder->everything_parse();
  std::vector<std::wstring> parts = parse_path(folder->path.c_str());
  if (parts.empty()) return false;
  if (folder->kind == 1) {
    lock_t l(cs);
    out->reserve(ev_items.size());
    for (const std::wstring& saved : ev_items) {
      gc_result_t* record = gc_result_t::make(record_size);
      out->push_back(record);
      std::wstring text = parts[0] + L"\\" + saved;
      record->path.path.assign(text.c_str(), text.size());
      record->path.disp_name.assign(saved.c_str(), saved.size());
      record->path.kind = 2;
      record->path.attributes = SFGAO_FOLDER | SFGAO_CANRENAME | SFGAO_CANLINK;
    }
    return true;
  }
  // The second component holds the query, so a path without one cannot be listed.
  if (parts.size() < 2) return false;
  query_t query(parts[1]);
  std::unique_ptr<EVERYTHING_IPC_LISTW, list_free_t> list(
      search_everything(query.text.c_str(), query.match_path, query.regex));
  // No list is a failure and leaves out untouched, whereas a list without hits succeeds.
  if (!list) return false;

  const size_t count = everything_list::count(list.get());
  gc_records_t records(count ? count : 1);
  // One slot per hit is made up front, so workers write by index and nothing grows while they run.
  // Hits that are filtered out leave their slot null.
  for (size_t i = 0; i < count; ++i) records.push(nullptr);
  const std::wstring base = std::wstring(folder->path.c_str()) + L"\\<";
  std::atomic<size_t> next{0};
  para_t::inst().run([&] {
    // fetch_add gives each index to exactly one worker, so the slots need no lock.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      everything_list::item_t item = everything_list::item(list.get(), static_cast<uint32_t>(i));
      const bool is_folder = item.is_folder();
      const bool is_link = !is_folder && _wcsicmp(::PathFindExtensionW(item.name.c_str()), L".lnk") == 0;
      const bool is_archive = !is_folder && !is_link && is_susie_archive_fast(item.name.c_str());
      // Links pass the folder filter because it is not known yet whether they lead to one.
      if (folders_only && !is_folder && !is_link && !is_archive) continue;
      gc_result_t* record = gc_result_t::make(record_size);
      records.at(i) = record;
      path_t& p = record->path;
      // A hit "b.txt" in "C:\a" for the query "q" becomes "<Everything>\q\<C:\a\b.txt>"; a hit
      // without a path is just its name in brackets.
      std::wstring text = base;
      if (!item.path.empty()) text += item.path + L"\\";
      text += item.name + L">";
      p.path.assign(text.c_str(), text.size());
      p.disp_name.assign(item.name.c_str(), item.name.size());
      p.kind = 3;
      uint32_t attributes = is_folder ? SFGAO_FOLDER | ATTR_PARTIAL : ATTR_PARTIAL;
      if (is_link) attributes |= SFGAO_LINK | ATTR_LINK_PENDING;
      if (is_archive) {
        attributes |= SFGAO_FOLDER;
        // One more than the text, for the backslash that follows it, so that a member's own
        // components start at this offset.
        p.container_len = static_cast<uint32_t>(text.size() + 1);
      }
      p.attributes = attributes;
      bool in_front = (attributes & SFGAO_FOLDER) || (folders_only && is_link);
      records.group(i) = in_front ? gc_records_t::front : gc_records_t::back;
    }
  });
  records.hand_out(*out);
  return true;
}

}  // namespace g_t
