// Splitting path texts into components, their last name and parent, and the real path inside a search
// result's text. Any thread.
#include <cwchar>

#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_name.h"

namespace g_t {

namespace {

// Cuts path texts at backslashes, except inside "<...>", where a component may hold a whole path
// of its own. parse_path trims and splits, and the parent, child and expanded texts are built from
// its parts; find_last_name instead scans the untrimmed text from its end.
bool is_blank(wchar_t c) { return c <= 0x20 || c == 0x7F; }

// A trailing backslash goes, unless it ends a drive root ("C:\").
void remove_backslash(std::wstring& text) {
  if (text.empty() || text.back() != L'\\') return;
  if (text.size() == 3 && text[1] == L':') return;
  text.pop_back();
}

bool is_bracketed(const std::wstring& part) { return part.size() >= 3 && part.front() == L'<' && part.back() == L'>'; }

}  // namespace

// These three characters steer parse_path, so a name holding one would not come back as a single
// plain component. An empty name passes.
bool is_pl_name_allowed(const std::wstring& name) {
  return name.find_first_of(L"\\<>") == std::wstring::npos;
}

std::vector<std::wstring> filesys_t::parse_path(const wchar_t* text) {
  std::vector<std::wstring> parts;
  std::wstring t = text ? text : L"";
  remove_backslash(t);
  while (!t.empty() && is_blank(t.back())) t.pop_back();
  remove_backslash(t);
  size_t at = 0;
  while (at < t.size() && is_blank(t[at])) ++at;
  while (at < t.size() && t[at] == L'\\') ++at;
  // The text "a\<b\c>\d" gives "a", "<b\c>" and "d". A separator at the very end adds no empty
  // component, so "C:\" gives just "C:".
  while (at < t.size()) {
    size_t end = at;
    bool bracket = false;
    for (; end < t.size(); ++end) {
      wchar_t c = t[end];
      if (c == L'<') bracket = true;
      else if (c == L'>') bracket = false;
      else if (c == L'\\' && !bracket) break;
    }
    parts.push_back(t.substr(at, end - at));
    at = end + 1;  // one separator; a second one starts an empty component
  }
  return parts;
}

std::wstring filesys_t::expand_everything_path(const wchar_t* text) {
  std::wstring out;
  for (const std::wstring& part : parse_path(text)) {
    if (!out.empty()) out += L'\\';
    // A bracketed part replaces all gathered before it: "<Everything>\<C:\a.zip>\b" becomes
    // "C:\a.zip\b".
    if (is_bracketed(part))
      out = part.substr(1, part.size() - 2);
    else
      out += part;
  }
  return out;
}

// The result points into the caller's text and is empty when that ends in a backslash. Going
// backwards, ">" opens a bracket and "<" closes it.
const wchar_t* filesys_t::find_last_name(const wchar_t* text) {
  if (!text) return L"";
  bool bracket = false;
  for (const wchar_t* p = text + wcslen(text); p > text;) {
    wchar_t c = *--p;
    if (c == L'>') bracket = true;
    else if (c == L'<') bracket = false;
    else if (c == L'\\' && !bracket) return p + 1;
  }
  return text;
}

std::wstring filesys_t::get_filename(const wchar_t* text) {
  std::wstring last = find_last_name(text);
  // The last name "<C:\a\b.txt>" loses its brackets, and get_child_path then reduces it to
  // "b.txt".
  if (!last.empty() && last.front() == L'<') last = last.size() >= 2 ? last.substr(1, last.size() - 2) : L"";
  return get_child_path(last.c_str());
}

std::wstring filesys_t::get_filename(path_t* path) { return get_filename(path->path.c_str()); }

std::wstring filesys_t::get_parent_path(const wchar_t* text) {
  std::vector<std::wstring> parts = parse_path(text);
  std::wstring out;
  // Writing i + 1 keeps an empty list from wrapping below zero. A single component has an empty
  // parent, and the parent of "C:\f.txt" is "C:" without a backslash.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (i) out += L'\\';
    out += parts[i];
  }
  return out;
}

std::wstring filesys_t::get_child_path(const wchar_t* text) {
  std::vector<std::wstring> parts = parse_path(text);
  return parts.empty() ? std::wstring() : parts.back();
}

}  // namespace g_t
