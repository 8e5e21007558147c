// The profile-folder watch's changes of a list of profile names. UI thread.
#include "core/settings/profile_name_list.h"

#include <windows.h>

namespace g_t {

namespace {

bool same_name(const std::wstring& a, const std::wstring& b, name_match_t match) {
  if (match == name_match_t::exact) return a == b;
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

int find_name(const name_list_t& list, const std::wstring& name, name_match_t match) {
  for (int i = 0; i < list.count(); ++i)
    if (same_name(list.text(i), name, match)) return i;
  return -1;
}

}  // namespace

void remove_name(name_list_t& list, const std::wstring& name, name_match_t match) {
  for (int i = list.count() - 1; i >= 0; --i)
    if (same_name(list.text(i), name, match)) list.erase(i);
}

void append_name_if_missing(name_list_t& list, const std::wstring& name, name_match_t match) {
  if (find_name(list, name, match) < 0) list.insert(list.count(), name);
}

void replace_name(name_list_t& list, const std::wstring& old_name, const std::wstring& new_name, name_match_t match) {
  int i = find_name(list, old_name, match);
  if (i < 0) return;
  int selected = list.selection();
  list.erase(i);
  list.insert(i, new_name);
  list.select(selected);
}

}  // namespace g_t
