// Keeping the settings window's lists of profile names in step with the profile folder. UI thread.
#include <windows.h>

#include "ch_div/settings/profile_hooks.h"

namespace g_t {

namespace {

// Ordinal comparison folds case without the user's locale, so two names match or differ alike on
// every system.
bool same_name(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

int find_name(const name_list_t& list, const std::wstring& name) {
  for (int i = 0; i < list.count(); ++i)
    if (same_name(list.text(i), name)) return i;
  return -1;
}

}  // namespace

void remove_name(name_list_t& list, const std::wstring& name) {
  // Runs from the end because an erase shifts the later rows down: going forward, the second of
  // two adjacent matches would be skipped.
  for (int i = list.count() - 1; i >= 0; --i)
    if (same_name(list.text(i), name)) list.erase(i);
}

void append_name_if_missing(name_list_t& list, const std::wstring& name) {
  if (find_name(list, name) < 0) list.insert(list.count(), name);
}

// Changes the first match only, and adds nothing when the old name is not listed.
void replace_name(name_list_t& list, const std::wstring& old_name, const std::wstring& new_name) {
  int i = find_name(list, old_name);
  if (i < 0) return;
  // Taken before the erase, which may disturb the selection. The new name goes in at the same
  // index, so the saved number still means the same row: with row 2 selected and renamed, row 2 is
  // selected again.
  int selected = list.selection();
  list.erase(i);
  list.insert(i, new_name);
  list.select(selected);
}

}  // namespace g_t
